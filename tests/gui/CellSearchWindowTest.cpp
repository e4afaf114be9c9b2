// The cell search window in the main window: Ctrl+Shift+F, results as they come, progress,
// stopping, the jumps, F3, closed workbooks greyed, failures, and its hotkey setting.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "GuiFixture.h"
#include "app/FormCellSearch.h"
#include "settings/FormConfigGeneral.h"

namespace kestrine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class CellSearchWindowTest : public GuiTest {
 protected:
  // Three workbooks; "鍵" in each, a hidden sheet with one too.
  void Start() {
    server.AddBook("売上.xlsx", {"一月", "非表示"}).sheets[1].visible = 0;
    server.books[0].sheets[0].SetCell(2, 3, "鍵");
    server.books[0].sheets[1].SetCell(1, 1, "鍵");
    server.AddBook("B.xlsx", {"T1", "T2"});
    server.books[1].sheets[0].SetCell(1, 1, "合鍵");
    server.books[1].sheets[1].SetCell(28, 10, "鍵の番号");
    server.AddBook("C.xlsx", {"U"}).sheets[0].SetCell(3, 7, "鍵");
    server.SetActive(u"B.xlsx", u"T1", 1, 1);
    server.Register();
    StartForm();
    server.ClearCalls();
  }
  TFormCellSearch& Window() const { return *form->GetCellSearch(); }
  void Open() {
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(form->GetCellSearch(), nullptr);
    ASSERT_TRUE(Window().isVisible());
  }
  void Search(const char* text) {
    Window().EditText->setText(QString::fromUtf8(text));
    QTest::keyClick(Window().EditText, Qt::Key_Return);
    ASSERT_TRUE(WaitFor(5000, [&] { return !Window().IsSearching(); }));
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < Window().ListHits->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = Window().ListHits->topLevelItem(i);
      std::string row = Window().IsRowGreyed(i) ? "~" : "";
      for (int c = 0; c < 4; ++c) row += (c ? "|" : "") + Q8(item->text(c));
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(CellSearchWindowTest, EnterSearchesEveryWorkbookAndListsTheHits) {
  Start();
  Open();
  // Typing alone asks nothing.
  QTest::keyClicks(Window().EditText, "abc");
  RunFor(50);
  EXPECT_EQ(server.CallCount(), 0u);
  Search("鍵");
  EXPECT_THAT(Rows(), ElementsAre("売上.xlsx|一月|B3|鍵", "B.xlsx|T1|A1|合鍵",
                                  "B.xlsx|T2|AB10|鍵の番号", "C.xlsx|U|C7|鍵"));
  EXPECT_EQ(Q8(Window().ProgressText()), "検索が終わりました。4 件見つかりました。");
  EXPECT_TRUE(warnings.boxes.empty());

  // The options and the scope reach the search.
  Window().CheckBoxWholeCell->setChecked(true);
  Search("鍵");
  EXPECT_THAT(Rows(), ElementsAre("売上.xlsx|一月|B3|鍵", "C.xlsx|U|C7|鍵"));
  Window().CheckBoxWholeCell->setChecked(false);
  Window().RadioActiveBook->setChecked(true);
  Search("鍵");
  EXPECT_THAT(Rows(), ElementsAre("B.xlsx|T1|A1|合鍵", "B.xlsx|T2|AB10|鍵の番号"));
  Search("ない");
  EXPECT_EQ(Q8(Window().ProgressText()), "検索が終わりました。見つかりませんでした。");
}

TEST_F(CellSearchWindowTest, EnterF3AndShiftF3JumpToTheHitsAndTheWindowStays) {
  Start();
  Open();
  Search("鍵");
  Window().ListHits->setFocus();
  Window().ListHits->setCurrentItem(Window().ListHits->topLevelItem(2));
  QTest::keyClick(Window().ListHits, Qt::Key_Return);
  EXPECT_EQ(server.ActiveCell(), "B.xlsx!T2 R10C28");
  EXPECT_TRUE(Window().isVisible());
  QTest::keyClick(Window().ListHits, Qt::Key_F3);
  EXPECT_EQ(server.ActiveCell(), "C.xlsx!U R7C3");
  QTest::keyClick(Window().ListHits, Qt::Key_F3);  // round to the first
  EXPECT_EQ(server.ActiveCell(), "売上.xlsx!一月 R3C2");
  QTest::keyClick(Window().ListHits, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(server.ActiveCell(), "C.xlsx!U R7C3");
  EXPECT_TRUE(warnings.boxes.empty());

  // A workbook closed since: the jump reports as the jumps do, and its hits go grey.
  server.books.erase(server.books.begin() + 1);
  Window().JumpToRow(1);
  ASSERT_EQ(warnings.boxes.size(), 1u);
  EXPECT_EQ(Q8(form->GetStatusText()), Q8(warnings.boxes[0].text));
  EXPECT_THAT(Rows(), ElementsAre("売上.xlsx|一月|B3|鍵", "~B.xlsx|T1|A1|合鍵",
                                  "~B.xlsx|T2|AB10|鍵の番号", "C.xlsx|U|C7|鍵"));
}

TEST_F(CellSearchWindowTest, ProgressEscapeAndTheStepsKeepTheLoopFree) {
  Start();
  for (int s = 0; s < 30; ++s) {
    SheetModel sheet{U("S" + std::to_string(s))};
    for (int r = 1; r <= 250; ++r) sheet.SetCell(1, r, "x");
    server.books[2].sheets.push_back(std::move(sheet));
  }
  // Each sheet's Find takes a millisecond, as a real one takes longer: the whole search then
  // outlasts several slices of steps on any machine.
  server.onCall = [](const CallRecord& call) {
    if (call.member == "Find") std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  Open();
  Window().EditText->setText("x");
  QTest::keyClick(Window().EditText, Qt::Key_Return);
  // The loop comes round between two slices of steps: the first slice that reaches a sheet
  // shows the progress, and the search is still running. (Found rows join the list only every
  // 100 ms, longer than a fast machine needs for this whole search.)
  QElapsedTimer waited;
  waited.start();
  while (Window().IsSearching() && !Window().ProgressText().contains(QStringLiteral(" / 34")) &&
         waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_TRUE(Window().IsSearching()) << Q8(Window().ProgressText());
  EXPECT_THAT(Q8(Window().ProgressText()), HasSubstr(" / 34"));
  EXPECT_TRUE(Window().ButtonStop->isEnabled());
  QTest::keyClick(Window().EditText, Qt::Key_Escape);
  EXPECT_FALSE(Window().IsSearching());
  const size_t calls = server.CallCount();
  const size_t hits = Window().Hits().size();
  RunFor(50);
  EXPECT_EQ(server.CallCount(), calls) << "no call after Escape";
  EXPECT_LT(hits, 7500u);
  EXPECT_THAT(Q8(Window().ProgressText()), HasSubstr("検索を中止しました。"));
  EXPECT_TRUE(Window().isVisible());
  QTest::keyClick(Window().EditText, Qt::Key_Escape);  // with no search, Escape closes
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(CellSearchWindowTest, ASkippedSheetIsNotedAndFaultsStopWithTheirMessages) {
  Start();
  Open();
  // A failure on a sheet that is still there: skipped with the message, the search goes on.
  server.FailCallsMatching("Cells(B.xlsx!T1).FindNext", u"検索できません。");
  Search("鍵");
  EXPECT_THAT(Rows(), ElementsAre("売上.xlsx|一月|B3|鍵", "B.xlsx|T1|A1|合鍵",
                                  "B.xlsx|T2|AB10|鍵の番号", "C.xlsx|U|C7|鍵"));
  EXPECT_THAT(Q8(Window().ProgressText()), HasSubstr("（飛ばしたシート 1 枚）"));
  EXPECT_EQ(Q8(Window().LabelProgress->toolTip()),
            "シート「T1」を飛ばしました。（検索できません。）");
  EXPECT_TRUE(warnings.boxes.empty());

  server.ClearFaults();
  server.BusyCallsMatching("Cells(C.xlsx!U)");
  Search("鍵");
  EXPECT_THAT(warnings.Texts(), ElementsAre(U8(AutomationServer::BusyMessage())));
  EXPECT_EQ(Q8(Window().ProgressText()), U8(AutomationServer::BusyMessage()));

  server.ClearFaults();
  server.DropConnection();
  server.Revoke();
  Search("鍵");
  EXPECT_EQ(warnings.Texts().back(), "Excelに接続できませんでした。");
  EXPECT_EQ(Q8(Window().ProgressText()), "Excelに接続できませんでした。");
}

TEST_F(CellSearchWindowTest, TheHotKeySettingIsRefusedOnAClashAndKeptInItsOwnSection) {
  TFormConfigGeneral dialog;
  TConfig config;
  config.UseHotKey = true;
  config.SetHotKeyCodeIndex(44);
  dialog.LoadFromConfig(config);
  EXPECT_FALSE(dialog.CheckBoxCellSearchUseHotKey->isChecked());
  EXPECT_EQ(dialog.ComboBoxCellSearchHotKeyCode->currentIndex(), 44);
  EXPECT_EQ(dialog.ComboBoxCellSearchHotKeyCode->count(), 76);
  EXPECT_GT(dialog.GroupBoxCellSearch->geometry().top(),
            dialog.GroupBoxFinder->geometry().bottom());
  dialog.CheckBoxCellSearchUseHotKey->setChecked(true);
  dialog.show();
  dialog.accept();
  EXPECT_THAT(
      warnings.Texts(),
      ElementsAre("セルの検索のホットキーには、ほかのホットキーと違うキーを選んでください。"));
  EXPECT_TRUE(dialog.isVisible());
  dialog.CheckBoxFinderUseHotKey->setChecked(true);
  dialog.ComboBoxFinderHotKeyCode->setCurrentIndex(45);
  dialog.ComboBoxCellSearchHotKeyCode->setCurrentIndex(45);
  dialog.accept();
  EXPECT_EQ(warnings.boxes.size(), 2u);
  dialog.ComboBoxCellSearchHotKeyCode->setCurrentIndex(46);
  dialog.accept();
  EXPECT_EQ(warnings.boxes.size(), 2u);
  EXPECT_FALSE(dialog.isVisible());
  dialog.StoreToConfig(config);
  EXPECT_TRUE(config.GetCellSearchUseHotKey());
  EXPECT_EQ(config.GetCellSearchHotKeyCodeIndex(), 46);

  // The section appears only once set, and comes back as it was written.
  TempDir dir;
  const auto file = dir.Path() / "k.ini";
  TConfig fresh;
  fresh.Save(FromUtf8(file.string()));
  std::stringstream before;
  before << std::ifstream(file).rdbuf();
  EXPECT_EQ(before.str().find("CELLSEARCH"), std::string::npos);
  config.Save(FromUtf8(file.string()));
  std::stringstream after;
  after << std::ifstream(file).rdbuf();
  EXPECT_THAT(after.str(), HasSubstr("[CELLSEARCH]\r\nUseHotKey=1\r\nHotKeyCodeIndex=46"));
  TConfig loaded;
  loaded.Load(FromUtf8(file.string()));
  EXPECT_TRUE(loaded.GetCellSearchUseHotKey());
  EXPECT_EQ(loaded.GetCellSearchHotKeyCodeIndex(), 46);
}

}  // namespace
}  // namespace kestrine::test
