// The start-at-login box of the general settings dialog: below the finder's group, showing and
// changing the system's record (the autostart entry in the private config folder) only when
// the dialog is confirmed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <filesystem>

#include "QtTestSupport.h"
#include "WarningBoxes.h"
#include "platform/Platform.h"
#include "platform/StartAtLogin.h"
#include "settings/FormConfigGeneral.h"
#include "app/StartAtLoginGroup.h"
#include "support/TestHelpers.h"

namespace kestrine::test {
namespace {

std::filesystem::path EntryFile(const ScopedConfigHome& home) {
  return home.Path() / "autostart" / "com.quorvane.Kestrine.desktop";
}

TEST(FormConfigGeneralStartAtLoginTest, BoxSitsBelowTheFinderGroupWithItsText) {
  ScopedConfigHome home;
  TFormConfigGeneral form;
  QCheckBox* box = form.GroupBoxStartAtLogin->CheckBoxStartAtLogin;
  EXPECT_EQ(Q8(box->text()), "ログイン時にKestrineを起動する");
  const QRect group = form.GroupBoxStartAtLogin->geometry();
  EXPECT_GT(group.top(), form.GroupBoxFinder->geometry().bottom());
  EXPECT_LT(group.bottom(), form.PanelBottom->geometry().top());
  EXPECT_TRUE(form.GroupBoxStartAtLogin->rect().contains(box->geometry()));
  EXPECT_FALSE(box->isChecked()) << "no entry, no tick";
}

TEST(FormConfigGeneralStartAtLoginTest, ConfirmingBringsTheRecordInLineCancellingLeavesIt) {
  const std::string program = ToUtf8(platform::ExecutablePath());
  const std::string stale =
      "[Desktop Entry]\nType=Application\nName=Kestrine\n"
      "Exec=/old/place/kestrine\n";
  struct Case {
    const char* name;
    bool entryBefore;  // the stale entry of a program since moved
    bool tick;
    bool confirm;
    const char* execAfter;  // nullptr: no entry; "stale": untouched; "": this program
  };
  const Case cases[] = {
      {"ticked and confirmed", false, true, true, ""},
      {"left ticked and confirmed: the moved path is corrected", true, true, true, ""},
      {"unticked and confirmed", true, false, true, nullptr},
      {"unticked and cancelled", true, false, false, "stale"},
      {"ticked and cancelled", false, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedConfigHome home;
    if (c.entryBefore) {
      std::filesystem::create_directories(EntryFile(home).parent_path());
      WriteBytes(EntryFile(home), stale);
    }
    TFormConfigGeneral form;
    QCheckBox* box = form.GroupBoxStartAtLogin->CheckBoxStartAtLogin;
    EXPECT_EQ(box->isChecked(), c.entryBefore);
    box->setChecked(c.tick);
    if (c.confirm) {
      form.accept();
    } else {
      form.reject();
    }
    EXPECT_EQ(form.result(), c.confirm ? QDialog::Accepted : QDialog::Rejected);
    if (!c.execAfter) {
      EXPECT_FALSE(std::filesystem::exists(EntryFile(home)));
    } else if (std::string(c.execAfter) == "stale") {
      EXPECT_EQ(ReadBytes(EntryFile(home)), stale);
    } else {
      const std::string entry = ReadBytes(EntryFile(home));
      EXPECT_NE(entry.find("\nExec=" + program + "\n"), std::string::npos) << entry;
      EXPECT_TRUE(platform::IsStartAtLogin());
    }
  }
}

TEST(FormConfigGeneralStartAtLoginTest, ARecordThatCannotBeWrittenIsReportedAndTheDialogCloses) {
  ScopedConfigHome home;
  WriteBytes(home.Path() / "autostart", "");  // a file where the folder belongs
  WarningBoxRecorder boxes;
  TFormConfigGeneral form;
  form.GroupBoxStartAtLogin->CheckBoxStartAtLogin->setChecked(true);
  form.accept();
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0].rfind("ログイン時の起動の設定を変更できませんでした。", 0), 0u)
      << boxes.Texts()[0];
  // The other settings still count: the dialog closes as confirmed.
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kestrine::test
