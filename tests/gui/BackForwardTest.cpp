// Back and forward across jumps: the list's rules, the place read before each jump, the steps
// in the spreadsheet, the finder's keys and the hotkeys' settings.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <set>
#include <sstream>

#include "GuiFixture.h"
#include "app/FormFinder.h"
#include "app/JumpHistory.h"
#include "base/Exception.h"
#include "excel/CellAddress.h"
#include "settings/FormConfigGeneral.h"

namespace kestrine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A place whose book name is the single letter given, always on sheet S at cell 1,1. Two places
// are then equal exactly when their letters are.
TJumpPlace Place(char book) {
  return TJumpPlace{UnicodeString(1, char16_t(book)), u"S", 1, 1};
}

// Joins the first letter of each book name, so a list compares as a short string such as "CBA".
std::string Letters(const std::deque<TJumpPlace>& places) {
  std::string out;
  for (const TJumpPlace& p : places) out += static_cast<char>(p.book[0]);
  return out;
}

TEST(JumpHistoryRules, Table) {
  struct Case {
    const char* ops;    // jX: a jump from X (? unknown); bX / fX: back / forward from X
    const char* gone;   // workbooks no longer there
    const char* lists;  // "back|forward", newest first
    const char* last;   // the last step: "reached N" / "stayed N", N places skipped
  };
  // Worked case "jA jB bX". The two jumps put B over A on the back list. Going back from X reaches
  // B, leaving A behind it and X on the forward list. With B gone, B is skipped and A reached.
  // With A and B gone, nothing is reached, both are dropped and X is not kept either.
  const Case cases[] = {
      {"jA jB jC", "", "CBA|", ""},
      {"jA jA jB", "", "BA|", ""},  // the same place twice in a row is kept once
      {"jA j? jB", "", "BA|", ""},  // an unread place adds nothing
      {"jA jB bX", "", "A|X", "reached 0"},
      {"jA jB bX fB", "", "BA|", "reached 0"},
      {"jA jB bX bY fZ", "", "Z|X", "reached 0"},
      {"jA jB bX jY", "", "YA|", "reached 0"},  // a new jump empties the forward list
      {"jA bX j?", "", "|", "reached 0"},
      {"jA jB b?", "", "A|", "reached 0"},  // where the user is could not be read
      {"jA jB bB", "", "|B", "reached 0"},  // already at the newest place: the next one
      {"jA jB bX", "B", "|X", "reached 1"},
      {"jA jB bX", "AB", "|", "stayed 2"},
      {"bX", "", "|", "stayed 0"},
      {"fX", "", "|", "stayed 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ops) + " gone " + c.gone);
    TJumpHistory history;
    // The gone letters as a set, checked by the reach callback below.
    const std::set<char> gone(c.gone, c.gone + std::strlen(c.gone));
    std::string last;
    std::istringstream ops(c.ops);
    for (std::string op; ops >> op;) {
      // A '?' stands for a place that could not be read, passed as nullopt.
      const std::optional<TJumpPlace> at =
          op[1] == '?' ? std::nullopt : std::optional<TJumpPlace>(Place(op[1]));
      if (op[0] == 'j') {
        history.NoteJump(at);
        continue;
      }
      // Step takes the direction, the place the user is at, and a callback that tries one place
      // and answers Reached or Gone.
      const auto result = history.Step(
          op[0] == 'b' ? TJumpHistory::Direction::Back : TJumpHistory::Direction::Forward, at,
          [&](const TJumpPlace& p) {
            return gone.count(static_cast<char>(p.book[0])) ? TJumpHistory::Reach::Gone
                                                            : TJumpHistory::Reach::Reached;
          });
      // Only the most recent step is kept, so a jump after a step leaves that step's result in
      // `last`.
      last = (result.reached ? "reached " : "stayed ") + std::to_string(result.skipped);
    }
    EXPECT_EQ(Letters(history.BackPlaces()) + "|" + Letters(history.ForwardPlaces()), c.lists);
    EXPECT_EQ(last, c.last);
  }
}

TEST(JumpHistoryRules, FiftyPlacesAtMostAndAFailedStepKeepsItsPlace) {
  TJumpHistory history;
  // 60 jumps with the letters '0' to '0'+59.
  for (char c = 0; c < 60; ++c) history.NoteJump(Place(static_cast<char>('0' + c)));
  ASSERT_EQ(history.BackPlaces().size(), TJumpHistory::kMaxPlaces);
  // The newest place is in front. Only kMaxPlaces (50) fit, so the 10 oldest, '0' to '0'+9, are
  // dropped and '0'+10 is last.
  EXPECT_EQ(history.BackPlaces().front(), Place('0' + 59));
  EXPECT_EQ(history.BackPlaces().back(), Place('0' + 10));

  // A callback that throws lets the exception leave Step. The back list keeps all its places and
  // nothing goes to the forward list.
  EXPECT_THROW(
      history.Step(TJumpHistory::Direction::Back, Place('x'),
                   [](const TJumpPlace&) -> TJumpHistory::Reach { throw Exception(u"busy"); }),
      Exception);
  EXPECT_EQ(history.BackPlaces().size(), TJumpHistory::kMaxPlaces);
  EXPECT_THAT(history.ForwardPlaces(), IsEmpty());
}

TEST(JumpHistoryRules, ExternalAddresses) {
  struct Case {
    const char16_t* text;
    const char* expected;  // "book|sheet|column,row" or "none"
  };
  // Quoted names keep doubled quotes as one quote, and a book name may hold brackets. A range
  // gives its top-left cell. Anything without a book, a sheet and a valid cell is rejected: column
  // XFE is past 16384, row 0 does not exist, and a bare column has no row.
  const Case cases[] = {
      {u"[Book1.xlsx]Sheet1!$C$10", "Book1.xlsx|Sheet1|3,10"},
      {u"'[Sales 2010.xlsx]Q 1'!$AB$1", "Sales 2010.xlsx|Q 1|28,1"},
      {u"'[it''s.xlsx]a''b'!$XFD$1048576", "it's.xlsx|a'b|16384,1048576"},
      {u"'[x[1]].xlsx]s!t'!$A$1", "x[1]].xlsx|s!t|1,1"},
      {u"[売上.xlsx]一月!$B$2:$C$3", "売上.xlsx|一月|2,2"},
      {u"$C$10", "none"},
      {u"[Book1]!$A$1", "none"},
      {u"Sheet1!$A$1", "none"},
      {u"[B]S!$XFE$1", "none"},
      {u"[B]S!$A$0", "none"},
      {u"[B]S!A", "none"},
      {u"", "none"},
  };
  for (const Case& c : cases) {
    const auto place = ParseExternalAddress(c.text);
    const std::string got = place ? U8(place->book) + "|" + U8(place->sheet) + "|" +
                                        std::to_string(place->column) + "," +
                                        std::to_string(place->row)
                                  : "none";
    EXPECT_EQ(got, c.expected) << U8(c.text);
    // Excel's answer for one cell, as the Calc link and the test server write it, reads back.
    if (place && std::u16string_view(c.text).find(u':') == std::u16string_view::npos) {
      EXPECT_EQ(U8(ExcelCellAddress(place->book, place->sheet, place->column, place->row, true)),
                U8(c.text));
    }
  }
}

class BackForwardTest : public GuiTest {
 protected:
  // "A B.xlsx" {S1, S2}, B.xlsx {T1}; the user is at "A B.xlsx"!S1 D4.
  void Start() {
    // The top-level item 0 of the tree is not a workbook, so here book 1 is "A B.xlsx" and book 2
    // is B.xlsx.
    server.AddBook("A B.xlsx", {"S1", "S2"});
    server.AddBook("B.xlsx", {"T1"});
    server.SetActive(u"A B.xlsx", u"S1", 4, 4);
    server.Register();
    StartForm();
    server.ClearCalls();
  }
  QTreeWidgetItem* Sheet(int book, int sheet) const {
    return form->TreeViewBook->topLevelItem(book)->child(sheet);
  }
  std::vector<std::string> Back() const { return Describe(form->GetJumpHistory().BackPlaces()); }
  std::vector<std::string> Forward() const {
    return Describe(form->GetJumpHistory().ForwardPlaces());
  }
  // Formats each place as book!sheet RrowCcol, newest first, as the history holds them.
  static std::vector<std::string> Describe(const std::deque<TJumpPlace>& places) {
    std::vector<std::string> out;
    for (const TJumpPlace& p : places)
      out.push_back(U8(p.book) + "!" + U8(p.sheet) + " R" + std::to_string(p.row) + "C" +
                    std::to_string(p.column));
    return out;
  }
};

TEST_F(BackForwardTest, AJumpReadsThePlaceInTwoCallsAndBackAndForwardReturn) {
  Start();
  DoubleClick(Sheet(2, 0));
  ASSERT_EQ(server.ActiveCell(), "B.xlsx!T1 R4C4");
  const auto calls = server.CallStrings();
  ASSERT_GE(calls.size(), 3u);
  // Before the jump the place is read in two calls, the active cell and then its address. Only
  // after that are the workbooks listed for the jump itself.
  EXPECT_THAT(
      std::vector<std::string>(calls.begin(), calls.begin() + 3),
      ElementsAre("Application.ActiveCell()", "Range(A B.xlsx!S1!R4C4).Address(-1, -1, 1, -1)",
                  "Application.Workbooks()"));
  EXPECT_THAT(Back(), ElementsAre("A B.xlsx!S1 R4C4"));

  // The server keeps the cell across sheets. The user moves on in the spreadsheet, then goes back
  // and forward again.
  server.SetActive(u"B.xlsx", u"T1", 2, 3);
  form->ActionHistoryBack->trigger();
  EXPECT_EQ(server.ActiveCell(), "A B.xlsx!S1 R4C4");
  EXPECT_THAT(Back(), IsEmpty());
  EXPECT_THAT(Forward(), ElementsAre("B.xlsx!T1 R3C2"));

  form->ActionHistoryForward->trigger();
  EXPECT_EQ(server.ActiveCell(), "B.xlsx!T1 R3C2");
  EXPECT_THAT(Back(), ElementsAre("A B.xlsx!S1 R4C4"));
  EXPECT_THAT(Forward(), IsEmpty());
  EXPECT_THAT(warnings.boxes, IsEmpty());

  // The forward list is empty now, so the step only sets the status text.
  form->ActionHistoryForward->trigger();
  EXPECT_EQ(Q8(form->GetStatusText()), "進む場所がありません。");
}

TEST_F(BackForwardTest, AnUnreadablePlaceLetsTheJumpGoAheadWithoutAWord) {
  // Either of the two reading calls fails in turn. The jump still happens, nothing is added to the
  // back list, and no warning appears.
  for (const char* failing : {"Application.ActiveCell", "Range("}) {
    SCOPED_TRACE(failing);
    // The books are cleared because Start adds them again. The form is reset so each round starts
    // with a new form and an empty history.
    server.books.clear();
    Start();
    server.FailCallsMatching(failing, u"Excel は応答していません。");
    DoubleClick(Sheet(2, 0));
    EXPECT_EQ(server.ActiveCell(), "B.xlsx!T1 R4C4");
    EXPECT_THAT(Back(), IsEmpty());
    EXPECT_THAT(warnings.boxes, IsEmpty());
    server.ClearFaults();
    form.reset();
  }
  // No workbook active: ActiveCell answers nothing.
  server.books.clear();
  Start();
  server.activeBook = -1;
  DoubleClick(Sheet(2, 0));
  EXPECT_EQ(server.ActiveCell(), "B.xlsx!T1 R4C4");
  EXPECT_THAT(Back(), IsEmpty());
  EXPECT_THAT(warnings.boxes, IsEmpty());
}

TEST_F(BackForwardTest, PlacesThatAreGoneAreSkippedWithAStatusText) {
  Start();
  DoubleClick(Sheet(2, 0));  // from A B.xlsx!S1 to B.xlsx!T1
  DoubleClick(Sheet(1, 1));  // from B.xlsx!T1 to A B.xlsx!S2
  ASSERT_THAT(Back(), ElementsAre("B.xlsx!T1 R4C4", "A B.xlsx!S1 R4C4"));
  // Removing book 1 closes B.xlsx, so its T1 place is gone while S1 remains.
  server.books.erase(server.books.begin() + 1);  // B.xlsx closed

  form->ActionHistoryBack->trigger();
  EXPECT_EQ(server.ActiveCell(), "A B.xlsx!S1 R4C4");
  EXPECT_EQ(Q8(form->GetStatusText()), "ブックまたはシートがなくなった場所を飛ばしました。");
  EXPECT_THAT(warnings.boxes, IsEmpty());
  // The place left by going back, S2, goes to the forward list. The skipped T1 is dropped.
  EXPECT_THAT(Forward(), ElementsAre("A B.xlsx!S2 R4C4"));

  // A hidden sheet counts as gone; nothing left then says so.
  server.books[0].sheets[1].visible = 0;
  server.SetActive(u"A B.xlsx", u"S1", 1, 1);
  form->ActionHistoryForward->trigger();
  EXPECT_EQ(Q8(form->GetStatusText()), "ブックまたはシートがなくなった場所を飛ばしました。");
  form->ActionHistoryBack->trigger();
  EXPECT_EQ(Q8(form->GetStatusText()), "戻る場所がありません。");
  EXPECT_THAT(warnings.boxes, IsEmpty());
}

TEST_F(BackForwardTest, ALostConnectionKeepsThePlaceAndWarns) {
  Start();
  DoubleClick(Sheet(2, 0));
  server.ClearCalls();
  // The jump's workbook listing fails as a dropped connection. The failure is shown once as a
  // warning, and the back place stays for a later try.
  server.FailCallsMatching("Workbooks.", AutomationServer::DroppedMessage());
  form->ActionHistoryBack->trigger();
  EXPECT_THAT(warnings.Texts(), ElementsAre(U8(AutomationServer::DroppedMessage())));
  EXPECT_THAT(Back(), ElementsAre("A B.xlsx!S1 R4C4"));
}

TEST_F(BackForwardTest, AltLeftAndAltRightInTheFinder) {
  Start();
  DoubleClick(Sheet(2, 0));
  form->ActionFinder->trigger();
  TFormFinder& finder = *form->GetFinder();
  // The finder has to be the active window before the key is sent.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&finder));
  // Alt+Left goes back and hides the finder. Alt+Right then goes forward again.
  QTest::keyClick(finder.EditQuery, Qt::Key_Left, Qt::AltModifier);
  EXPECT_FALSE(finder.isVisible());
  EXPECT_EQ(server.ActiveCell(), "A B.xlsx!S1 R4C4");

  form->ActionFinder->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&finder));
  QTest::keyClick(finder.EditQuery, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(server.ActiveCell(), "B.xlsx!T1 R4C4");
  // Without Alt the arrows stay the text box's.
  form->ActionFinder->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&finder));
  QTest::keyClick(finder.EditQuery, Qt::Key_Left);
  EXPECT_TRUE(finder.isVisible());
}

TEST_F(BackForwardTest, HotKeysAreRefusedOnAnotherHotKeysCombination) {
  Start();
  // Applies a change to the settings dialog and clicks BitBtn1. A refused dialog stays open, so it
  // is rejected to let the modal step end.
  const auto run = [&](const std::function<void(TFormConfigGeneral&)>& change, bool refused) {
    warnings.boxes.clear();
    ModalAnswers answers({[&](QWidget* modal) {
      auto* dialog = qobject_cast<TFormConfigGeneral*>(modal);
      ASSERT_NE(dialog, nullptr);
      change(*dialog);
      QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
      EXPECT_EQ(dialog->isVisible(), refused);
      if (dialog->isVisible()) dialog->reject();
    }});
    form->ActionConfigGeneral->trigger();
    EXPECT_TRUE(answers.AllStepsRan());
  };
  const std::string refusal =
      "「戻る」「進む」のホットキーには、ほかのホットキーと違うキーを選んでください。";
  struct Case {
    const char* name;
    bool use, finder, back, forward;
    int useIndex, finderIndex, backIndex, forwardIndex;
    bool refused;
  };
  // The ints are combo indices. A clash counts only between hotkeys that are switched on. Back and
  // forward on the same index 8 are refused when both are on and accepted with forward off.
  // Forward on the finder's index 31 is refused likewise.
  const Case cases[] = {
      {"back on the main hotkey", true, false, true, false, 5, 31, 5, 39, true},
      {"forward on the finder's", false, true, false, true, 0, 31, 27, 31, true},
      {"back on forward's", false, false, true, true, 0, 31, 8, 8, true},
      {"the same, one of them off", false, false, true, false, 0, 31, 8, 8, false},
      {"all different", true, true, true, true, 0, 31, 27, 39, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run(
        [&](TFormConfigGeneral& d) {
          d.CheckBoxUseHotKey->setChecked(c.use);
          d.ComboBoxHotKeyCode->setCurrentIndex(c.useIndex);
          d.CheckBoxFinderUseHotKey->setChecked(c.finder);
          d.ComboBoxFinderHotKeyCode->setCurrentIndex(c.finderIndex);
          d.CheckBoxBackUseHotKey->setChecked(c.back);
          d.ComboBoxBackHotKeyCode->setCurrentIndex(c.backIndex);
          d.CheckBoxForwardUseHotKey->setChecked(c.forward);
          d.ComboBoxForwardHotKeyCode->setCurrentIndex(c.forwardIndex);
        },
        c.refused);
    if (c.refused) {
      EXPECT_THAT(warnings.Texts(), ElementsAre(refusal));
    } else {
      // When accepted, the history hotkeys in the form's config hold exactly what was set in the
      // dialog.
      const TConfig::THistoryHotKeys keys = form->GetConfig().GetHistoryHotKeys();
      EXPECT_EQ(keys.backUse, c.back);
      EXPECT_EQ(keys.backIndex, c.backIndex);
      EXPECT_EQ(keys.forwardUse, c.forward);
      EXPECT_EQ(keys.forwardIndex, c.forwardIndex);
    }
  }
}

}  // namespace
}  // namespace kestrine::test
