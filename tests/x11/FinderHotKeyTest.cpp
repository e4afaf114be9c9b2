// The finder's own hotkey on a real X server: it brings the finder up in front of another
// program, with the keyboard in its box, also while the main window is in the tray. The cell
// search window comes up the same way over a main window that stays on top.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "GuiFixture.h"
#include "TrayIconClick.h"
#include "app/FormCellSearch.h"
#include "app/FormFinder.h"
#include "settings/FormConfigGeneral.h"
#include "support/ChildProcess.h"
#include "support/XDisplay.h"

namespace kestrine::test {
namespace {

using ::testing::IsEmpty;

constexpr int kCtrlAltA = 26, kCtrlAltF = 31;

class FinderHotKeyTest : public GuiTest {
 protected:
  static std::string Hex(WId id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(id));
    return text;
  }
  static bool IsActive(const std::string& window) {
    const std::string active = RunCommand("xprop -root _NET_ACTIVE_WINDOW");
    return !window.empty() && active.find(window + "\n") != std::string::npos;
  }
  // The other program's window, made the active one.
  static std::string ActivateOther() {
    std::string id = RunCommand("xdotool search --sync --name '^other$' | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (id.empty()) return id;
    RunCommand("xdotool windowactivate --sync " + id);
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::stoul(id));
    return text;
  }
  static bool Above(const std::string& window) {
    return RunCommand("xprop -id " + window + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
           std::string::npos;
  }
  // The window manager's stacking order, bottom first.
  static std::vector<std::string> Stacking() {
    const std::string list = RunCommand("xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<std::string> ids;
    for (size_t at = list.find("0x"); at != std::string::npos; at = list.find("0x", at)) {
      const size_t end = list.find_first_not_of("0123456789abcdefx", at);
      ids.push_back(list.substr(at, end - at));
      at = end;
    }
    return ids;
  }
  static bool StackedAbove(const std::string& upper, const std::string& lower) {
    const std::vector<std::string> ids = Stacking();
    const auto up = std::find(ids.begin(), ids.end(), upper);
    const auto low = std::find(ids.begin(), ids.end(), lower);
    return up != ids.end() && low != ids.end() && up > low;
  }
  TFormFinder& Finder() const { return *form->GetFinder(); }
  // The X window it has now: Qt makes a new one when stay-on-top changes while it is hidden,
  // and QWidget::winId() keeps the first.
  std::string FinderWindow() const { return Hex(Finder().windowHandle()->winId()); }
  bool FinderHasTheKeyboard() const {
    return form->GetFinder() && Finder().isVisible() && Finder().isActiveWindow() &&
           Finder().EditQuery->hasFocus() && IsActive(FinderWindow());
  }
  // Types into whatever window has the keyboard, then checks the box got it.
  void TypeAndCheck(const char* keys, const char* expected) {
    RunCommand(std::string("xdotool type --delay 30 ") + keys);
    EXPECT_TRUE(WaitFor(2000, [&] { return Q8(Finder().EditQuery->text()) == expected; }))
        << Q8(Finder().EditQuery->text());
  }
};

TEST_F(FinderHotKeyTest, OpensInFrontOfAnotherProgramAndFromTheTray) {
  ASSERT_TRUE(WaitFor(5000, [] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
  WriteConfig([](TConfig& config) {
    config.InTaskTray = true;
    config.UseHotKey = true;
    config.SetHotKeyCodeIndex(kCtrlAltA);
    config.SetFinderHotKey(true, kCtrlAltF);
  });
  server.AddBook("A.xlsx", {"Sales", "Costs"});
  server.SetActive(u"A.xlsx", u"Sales", 1, 1);
  server.Register();
  StartForm();
  EXPECT_THAT(warnings.boxes, IsEmpty());

  // Another program with a window of its own.
  const ChildProcess other({"xmessage", "-title", "other", "-geometry", "300x80+40+40", "other"});
  const std::string otherWindow = ActivateOther();
  ASSERT_TRUE(WaitFor(3000, [&] { return IsActive(otherWindow); })) << otherWindow;

  // The window manager settles the new window first: a key it grabs meanwhile is no hotkey.
  RunFor(300);
  RunCommand("xdotool mousemove 200 150 key ctrl+alt+f");
  ASSERT_TRUE(WaitFor(3000, [&] { return FinderHasTheKeyboard(); }));
  // Centred on the pointer's screen.
  const QRect area = Finder().screen()->availableGeometry();
  EXPECT_LE((Finder().frameGeometry().center() - area.center()).manhattanLength(), 40);
  TypeAndCheck("cos", "cos");
  RunCommand("xdotool key Escape");
  ASSERT_TRUE(WaitFor(2000, [&] { return !Finder().isVisible(); }));
  EXPECT_THAT(server.CallStrings(), testing::Not(testing::Contains("Window.BringToFront()")));

  // The main window in the tray, the other program in front again.
  RunCommand("xdotool windowminimize " + Hex(form->winId()));
  ASSERT_TRUE(WaitFor(3000, [&] { return !form->isVisible() && form->TrayIcon1->isVisible(); }));
  // Docked and settled before the hotkey, as for the first press.
  ASSERT_FALSE(WaitUntilDocked(form->TrayIcon1).isEmpty());
  ActivateOther();
  ASSERT_TRUE(WaitFor(3000, [&] { return IsActive(otherWindow); }));
  RunFor(300);

  server.ClearCalls();
  RunCommand("xdotool key ctrl+alt+f");
  ASSERT_TRUE(WaitFor(3000, [&] { return FinderHasTheKeyboard(); }));
  EXPECT_FALSE(form->isVisible()) << "the main window stays in the tray";
  TypeAndCheck("cos", "cos");
  RunCommand("xdotool key Return");
  ASSERT_TRUE(WaitFor(3000, [&] { return server.bringToFrontCount > 0; }));
  EXPECT_FALSE(Finder().isVisible());
  EXPECT_EQ(server.activeSheet, 1) << "A.xlsx!Costs";
  EXPECT_THAT(warnings.boxes, IsEmpty());
}

// Both windows open centred: over a main window that stays on top, the finder must come up
// above it, or its list is hidden; the main window's own state stays as it was.
TEST_F(FinderHotKeyTest, ComesUpOverAMainWindowThatStaysOnTop) {
  WriteConfig([](TConfig& config) { config.ShowStayOnTop = true; });
  server.AddBook("A.xlsx", {"Sales", "Costs"});
  server.SetActive(u"A.xlsx", u"Sales", 1, 1);
  server.Register();
  StartForm();
  const std::string main = Hex(form->winId());
  ASSERT_TRUE(WaitFor(3000, [&] { return Above(main); }));

  RunCommand("xdotool windowactivate --sync " + main + " key ctrl+f");
  ASSERT_TRUE(WaitFor(3000, [&] { return FinderHasTheKeyboard(); }))
      << RunCommand("xprop -root _NET_ACTIVE_WINDOW");
  const std::string finder = FinderWindow();
  EXPECT_TRUE(WaitFor(3000, [&] { return StackedAbove(finder, main); }))
      << RunCommand("xprop -root _NET_CLIENT_LIST_STACKING") << "finder " << finder;
  TypeAndCheck("cos", "cos");
  RunCommand("xdotool key Escape");
  ASSERT_TRUE(WaitFor(2000, [&] { return !Finder().isVisible(); }));
  EXPECT_TRUE(form->ActionViewStayOnTop->isChecked());
  EXPECT_TRUE(Above(main));

  // Stay-on-top switched off: the finder is an ordinary window again.
  form->ActionViewStayOnTop->trigger();
  ASSERT_TRUE(WaitFor(3000, [&] { return !Above(main); }));
  RunCommand("xdotool windowactivate --sync " + main + " key ctrl+f");
  ASSERT_TRUE(WaitFor(3000, [&] { return FinderHasTheKeyboard(); }));
  EXPECT_FALSE(Above(FinderWindow()));
  EXPECT_TRUE(StackedAbove(FinderWindow(), main));
  EXPECT_THAT(warnings.boxes, IsEmpty());
}

// As the finder: without stay-on-top of its own the cell search opens beneath the main window.
TEST_F(FinderHotKeyTest, TheCellSearchComesUpOverAMainWindowThatStaysOnTop) {
  WriteConfig([](TConfig& config) { config.ShowStayOnTop = true; });
  server.AddBook("A.xlsx", {"Sales"});
  server.Register();
  StartForm();
  const std::string main = Hex(form->winId());
  ASSERT_TRUE(WaitFor(3000, [&] { return Above(main); }));
  const auto hasTheKeyboard = [&] {
    const TFormCellSearch* search = form->GetCellSearch();
    return search && search->isVisible() && search->isActiveWindow() &&
           search->EditText->hasFocus() && IsActive(Hex(search->windowHandle()->winId()));
  };

  for (const bool onTop : {true, false}) {
    SCOPED_TRACE(onTop ? "stays on top" : "ordinary");
    RunCommand("xdotool windowactivate --sync " + main + " key ctrl+shift+f");
    ASSERT_TRUE(WaitFor(3000, hasTheKeyboard)) << RunCommand("xprop -root _NET_ACTIVE_WINDOW");
    TFormCellSearch& search = *form->GetCellSearch();
    const std::string window = Hex(search.windowHandle()->winId());
    EXPECT_TRUE(WaitFor(3000, [&] { return StackedAbove(window, main); }))
        << RunCommand("xprop -root _NET_CLIENT_LIST_STACKING") << "cell search " << window;
    EXPECT_EQ(Above(window), onTop);
    RunCommand("xdotool type --delay 30 abc");
    EXPECT_TRUE(WaitFor(2000, [&] { return Q8(search.EditText->text()) == "abc"; }))
        << Q8(search.EditText->text());
    RunCommand("xdotool key Escape");
    ASSERT_TRUE(WaitFor(2000, [&] { return !search.isVisible(); }));
    EXPECT_EQ(form->ActionViewStayOnTop->isChecked(), onTop);
    EXPECT_EQ(Above(main), onTop);
    if (onTop) {
      form->ActionViewStayOnTop->trigger();
      ASSERT_TRUE(WaitFor(3000, [&] { return !Above(main); }));
    }
  }
  EXPECT_THAT(warnings.boxes, IsEmpty());
}

// A file edited by hand may give two hotkeys one combination: the one registered first keeps
// it, the other only warns.
TEST_F(FinderHotKeyTest, OfTwoHotKeysOnOneCombinationTheFirstRegisteredKeepsIt) {
  constexpr int kCtrlAltB = 27;
  struct Case {
    const char* name;
    int main, finder, back, forward, cellSearch;  // -1: off
    const char* keys;
    const char* keeps;
  };
  const Case cases[] = {
      {"back on the main hotkey's", kCtrlAltA, -1, kCtrlAltA, -1, -1, "ctrl+alt+a", "main"},
      {"forward on the finder's", -1, kCtrlAltF, -1, kCtrlAltF, -1, "ctrl+alt+f", "finder"},
      {"forward on back's", -1, -1, kCtrlAltB, kCtrlAltB, -1, "ctrl+alt+b", "back"},
      {"the cell search on back's", -1, -1, kCtrlAltB, -1, kCtrlAltB, "ctrl+alt+b", "back"},
      {"the cell search on the main hotkey's", kCtrlAltA, -1, -1, -1, kCtrlAltA, "ctrl+alt+a",
       "main"},
  };
  server.AddBook("A.xlsx", {"Sales"});
  server.Register();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();  // its grabs go before the next window takes its own, its settings first
    WriteConfig([&](TConfig& config) {
      config.UseHotKey = c.main >= 0;
      if (c.main >= 0) config.SetHotKeyCodeIndex(c.main);
      config.SetFinderHotKey(c.finder >= 0, std::max(c.finder, 0));
      config.SetHistoryHotKeys(
          {c.back >= 0, std::max(c.back, 0), c.forward >= 0, std::max(c.forward, 0)});
      config.SetCellSearchHotKey(c.cellSearch >= 0, std::max(c.cellSearch, 0));
    });
    warnings.boxes.clear();
    StartForm();
    EXPECT_THAT(warnings.Texts(),
                testing::ElementsAre("ホットキーのシステムへの登録に失敗しました。"));

    RunCommand(std::string("xdotool key ") + c.keys);
    const auto acted = [&](const std::string& who) {
      if (who == "main") return form->PopupMenuTrayIcon->isVisible();
      if (who == "finder") return form->GetFinder() && Finder().isVisible();
      if (who == "back") return Q8(form->GetStatusText()) == "戻る場所がありません。";
      return form->GetCellSearch() && form->GetCellSearch()->isVisible();
    };
    EXPECT_TRUE(WaitFor(3000, [&] { return acted(c.keeps); })) << Q8(form->GetStatusText());
    RunFor(200);
    for (const char* other : {"main", "finder", "back", "cell search"}) {
      if (std::string(other) == c.keeps) continue;
      EXPECT_FALSE(acted(other)) << other;
    }
    form->PopupMenuTrayIcon->hide();
  }
}

TEST_F(FinderHotKeyTest, TheTwoHotKeysSwapTheirCombinationsInOneGo) {
  WriteConfig([](TConfig& config) {
    config.UseHotKey = true;
    config.SetHotKeyCodeIndex(kCtrlAltA);
    config.SetFinderHotKey(true, kCtrlAltF);
  });
  server.AddBook("A.xlsx", {"Sales"});
  server.Register();
  StartForm();

  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TFormConfigGeneral*>(QApplication::activeModalWidget());
    if (!dialog) return;
    answer.stop();
    dialog->ComboBoxHotKeyCode->setCurrentIndex(kCtrlAltF);
    dialog->ComboBoxFinderHotKeyCode->setCurrentIndex(kCtrlAltA);
    dialog->BitBtn1->click();
  });
  answer.start(50);
  form->ActionConfigGeneral->trigger();
  // Neither found the other still holding its new combination.
  EXPECT_THAT(warnings.boxes, IsEmpty());
  EXPECT_GT(form->GetHotKeyId(), 0);

  RunCommand("xdotool key ctrl+alt+a");
  EXPECT_TRUE(WaitFor(3000, [&] { return FinderHasTheKeyboard(); }));
  RunCommand("xdotool key Escape");
  ASSERT_TRUE(WaitFor(2000, [&] { return !Finder().isVisible(); }));
  RunCommand("xdotool key ctrl+alt+f");
  EXPECT_TRUE(WaitFor(3000, [&] { return form->PopupMenuTrayIcon->isVisible(); }));
  form->PopupMenuTrayIcon->hide();
  EXPECT_FALSE(Finder().isVisible()) << "the tray menu's combination does not open the finder";
}

}  // namespace
}  // namespace kestrine::test
