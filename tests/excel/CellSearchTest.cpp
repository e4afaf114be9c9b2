/*
 * Tests CellSearch, which runs a text search over the visible sheets of the open workbooks of a
 * spreadsheet application through automation calls, against an AutomationServer whose books,
 * sheets, active cell and faults each test sets up. The fixture registers the server before every
 * test. Start connects through TExcel::Connect and builds a search from the options. Run calls
 * Step until it returns false and renders the hits as book!sheet!RrowCcol=text. Tests change the
 * server between steps to act as a user closing or renaming things mid-search. The text helpers
 * FoldWidth, WidthSpellings and FindArguments are tested directly, with no server.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Exception.h"
#include "excel/CellSearch.h"
#include "support/AutomationServer.h"

using namespace kestrine::test;
using Strings = std::vector<std::string>;

namespace {

// Renders one hit as book!sheet!R<row>C<column>=text, so a whole run compares as a list of
// strings.
std::string HitText(const CellSearchHit& hit) {
  return U8(hit.book) + "!" + U8(hit.sheet) + "!R" + std::to_string(hit.row) + "C" +
         std::to_string(hit.column) + "=" + U8(hit.text);
}

struct CellSearchFixture : ::testing::Test {
  AutomationServer server;

  void SetUp() override { server.Register(); }

  // The given text replaces any text already in options. The connection is moved into the search,
  // which owns it from then on.
  std::unique_ptr<CellSearch> Start(const std::string& text, CellSearchOptions options = {}) {
    options.text = U(text);
    auto excel = TExcel::Connect();
    EXPECT_TRUE(excel);
    return std::make_unique<CellSearch>(std::move(excel), options);
  }

  // Steps to the end; `between` runs before each step with the step's number.
  Strings Run(CellSearch& search, const std::function<void(int)>& between = {}) {
    int step = 0;
    for (;;) {
      if (between) between(step);
      // The call count is read after `between` runs, so whatever the callback does to the server
      // is not charged to the step. The check then holds every Step to at most one server call.
      const size_t before = server.CallCount();
      const bool more = search.Step();
      EXPECT_LE(server.CallCount() - before, 1u) << "more than one call in step " << step;
      ++step;
      // The loop stops only after the step that returns false, so `between` also runs before that
      // last step.
      if (!more) break;
    }
    Strings hits;
    // Hits are read once the run is over and come in the search's own order, which can differ from
    // the order they were found in.
    for (const auto& hit : search.Hits()) hits.push_back(HitText(hit));
    return hits;
  }

  std::vector<std::string> Notes(const CellSearch& search) {
    std::vector<std::string> notes;
    for (const auto& note : search.Notes()) notes.push_back(U8(note));
    return notes;
  }
};

}  // namespace

TEST(CellSearchText, FoldWidthMakesWidthVariantsEqual) {
  // Full-width Latin, digits and punctuation narrow to ASCII, and the ideographic space becomes a
  // plain space. Half-width kana take a following voiced or semi-voiced mark into one full-width
  // character. Small kana, the long-vowel mark and half-width punctuation widen. Text with nothing
  // to fold comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"ＡＢＣｘｙｚ１２３！", "ABCxyz123!"},
      {"a　b", "a b"},
      {"ｶﾞｷﾞｸﾞﾊﾟﾋﾟｳﾞ", "ガギグパピヴ"},
      {"ｱﾞﾏﾟ", "ア゛マ゜"},  // marks on kana that take none stay marks
      {"ｯｰｧ｡", "ッーァ。"},
      {"漢字とかな", "漢字とかな"},
  };
  for (const auto& [text, folded] : cases)
    EXPECT_EQ(U8(cellsearch::FoldWidth(U(text))), folded) << text;
}

TEST(CellSearchText, WidthSpellingsFoldBackToTheirCharacter) {
  const auto spellings = [](const char* c) {
    std::vector<std::string> out;
    for (const auto& s : cellsearch::WidthSpellings(U(c)[0])) out.push_back(U8(s));
    return out;
  };
  // The character itself comes first, then its other-width spelling. A voiced kana's half-width
  // spelling is two characters, base plus mark. A kanji has no other spelling.
  EXPECT_EQ(spellings("A"), (Strings{"A", "Ａ"}));
  EXPECT_EQ(spellings("ガ"), (Strings{"ガ", "ｶﾞ"}));
  EXPECT_EQ(spellings("パ"), (Strings{"パ", "ﾊﾟ"}));
  EXPECT_EQ(spellings("漢"), (Strings{"漢"}));
  // Round trip: every spelling of each character, folded, gives back exactly that one character.
  for (char16_t c : std::u16string(u"Aa!ガパヴ。ー ")) {
    for (const auto& spelling : cellsearch::WidthSpellings(c))
      EXPECT_EQ(cellsearch::FoldWidth(spelling), std::u16string(1, c));
  }
}

TEST(CellSearchText, FindArgumentsGiveEveryOptionAndLeaveAfterOut) {
  CellSearchOptions options;
  options.text = u"x";
  options.matchCase = true;
  options.wholeCell = true;
  const auto args = cellsearch::FindArguments(options);
  // Eight arguments in all. The second, the cell to start after, is passed as Missing, so the
  // search does not start from a cell chosen here.
  ASSERT_EQ(args.size(), 8u);
  EXPECT_EQ(args[0], Variant(UnicodeString(u"x")));
  EXPECT_TRUE(args[1].IsMissing());
  // LookIn is values and LookAt follows wholeCell. matchCase sets the seventh argument to kTrue.
  EXPECT_EQ(args[2], Variant(cellsearch::kLookInValues));
  EXPECT_EQ(args[3], Variant(cellsearch::kLookAtWhole));
  EXPECT_EQ(args[6], Variant(cellsearch::kTrue));
  EXPECT_EQ(args[7], Variant(0));
}

// The options against one sheet, with the application's kept settings set against them.
TEST_F(CellSearchFixture, OptionsSelectTheCellsTheApplicationFinds) {
  SheetModel& sheet = server.AddBook("B.xlsx", {"S"}).sheets[0];
  // SetCell takes the column first and then the row, so SetCell(3, 2, "42") is the cell named R2C3
  // below.
  sheet.SetCell(1, 1, "Apple");
  sheet.SetCell(2, 1, "apple pie");
  sheet.SetCell(3, 1, "ＡＰＰＬＥ");
  sheet.SetCell(1, 2, "アップル");
  sheet.SetCell(2, 2, "ｱｯﾌﾟﾙ");
  sheet.SetCell(3, 2, "42");
  // The formula's text holds both APPLE and SUM. The apple cases do not list this cell and the SUM
  // case finds nothing, so only values are searched.
  sheet.formulas[{2, 3}] = u"=SUM(APPLE)";
  struct Case {
    const char* what;
    bool matchCase, matchByte, whole;
    Strings cells;  // RnCm
  };
  // Worked row: "apple" with no option set finds Apple, apple pie and the full-width ＡＰＰＬＥ,
  // because width is ignored. Adding matchByte drops ＡＰＰＬＥ. Adding wholeCell instead drops "apple
  // pie".
  const Case cases[] = {
      {"apple", false, false, false, {"R1C1", "R1C2", "R1C3"}},
      {"apple", true, false, false, {"R1C2"}},
      {"apple", false, true, false, {"R1C1", "R1C2"}},
      {"apple", false, false, true, {"R1C1", "R1C3"}},
      {"Apple", true, true, true, {"R1C1"}},
      {"アップル", false, false, false, {"R2C1", "R2C2"}},
      {"アップル", false, true, false, {"R2C1"}},
      {"ﾌﾟﾙ", false, false, false, {"R2C1", "R2C2"}},
      {"42", false, false, true, {"R2C3"}},
      {"SUM", false, false, false, {}},  // values, not formulas
      {"banana", false, false, false, {}},
  };
  for (const Case& c : cases) {
    // What the user last chose in the application's own dialog must not leak in.
    server.findLookAt = c.whole ? cellsearch::kLookAtPart : cellsearch::kLookAtWhole;
    server.findMatchByte = !c.matchByte;
    server.findLookIn = cellsearch::kLookInFormulas;
    CellSearchOptions options;
    options.matchCase = c.matchCase;
    options.matchByte = c.matchByte;
    options.wholeCell = c.whole;
    auto search = Start(c.what, options);
    Run(*search);
    EXPECT_EQ(search->GetState(), CellSearch::State::Finished);
    Strings cells;
    for (const auto& hit : search->Hits())
      cells.push_back("R" + std::to_string(hit.row) + "C" + std::to_string(hit.column));
    EXPECT_EQ(cells, c.cells) << c.what << " case " << c.matchCase << " byte " << c.matchByte
                              << " whole " << c.whole;
  }
}

TEST_F(CellSearchFixture, VisibleSheetsInOrderWrapStopsAtTheFirstHitAndTopLeftGoesFirst) {
  // S1 is visible, Hidden has visible 0 and is skipped, and S3 is visible. C.xlsx's only sheet is
  // set to visible 2 and must be skipped too.
  BookModel& a = server.AddBook("A.xlsx", {"S1", "Hidden", "S3"});
  a.sheets[1].visible = 0;
  a.sheets[1].SetCell(1, 1, "key");
  a.sheets[0].SetCell(5, 3, "key 2");
  a.sheets[0].SetCell(1, 1, "key 1");
  a.sheets[0].SetCell(2, 9, "a key");
  a.sheets[2].SetCell(1, 2, "KEY");
  // The last cell of the grid, column 16384 and row 1048576, is still reached.
  server.AddBook("B.xlsx", {"T"}).sheets[0].SetCell(16384, 1048576, "key at the end");
  server.AddBook("C.xlsx", {"VeryHidden"}).sheets[0].visible = 2;
  server.books[2].sheets[0].SetCell(1, 1, "key");
  // Every window hidden, as the personal macro workbook: not listed, not searched.
  BookModel& personal = server.AddBook("PERSONAL.XLSB", {"S"});
  personal.windows = {false};
  personal.sheets[0].SetCell(1, 1, "key");

  auto search = Start("key");
  std::vector<size_t> told;
  // OnHit receives the index at which each new hit enters the list. Find starts after A1, so R3C5
  // and then R9C2 come first at 0 and 1. The wrap then reaches R1C1, which is put in front at 0.
  // S3's hit and B's hit follow at 3 and 4.
  search->OnHit = [&](size_t index) { told.push_back(index); };
  EXPECT_EQ(Run(*search),
            (Strings{"A.xlsx!S1!R1C1=key 1", "A.xlsx!S1!R3C5=key 2", "A.xlsx!S1!R9C2=a key",
                     "A.xlsx!S3!R2C1=KEY", "B.xlsx!T!R1048576C16384=key at the end"}));
  // The application's order: A1 comes after the wrap and goes in front of its sheet.
  EXPECT_EQ(told, (std::vector<size_t>{0, 1, 0, 3, 4}));
  // Three sheets are searched: S1, S3 and T. The hidden sheet, C.xlsx's sheet and every sheet of
  // PERSONAL.XLSB are left out.
  EXPECT_EQ(search->SheetCount(), 3);
  EXPECT_EQ(search->GetState(), CellSearch::State::Finished);

  // One sheet's calls: the sheet, then Find and FindNext round to the first hit.
  const Strings calls = server.CallStrings();
  const auto find = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
    return c.rfind("Cells(A.xlsx!S1).Find(", 0) == 0;
  });
  ASSERT_NE(find, calls.end());
  // The recorded Find call on S1: the text, the start cell as <missing>, and then the fixed option
  // values the server logs.
  EXPECT_EQ(*find, "Cells(A.xlsx!S1).Find(\"key\", <missing>, -4163, 2, 1, 1, 0, 0)");
  // Find lands on R3C5. FindNext then gives R9C2, then R1C1, then R3C5 again. Meeting the first
  // hit again ends the sheet, which makes three FindNext calls.
  EXPECT_EQ(std::count_if(
                calls.begin(), calls.end(),
                [](const std::string& c) { return c.rfind("Cells(A.xlsx!S1).FindNext(", 0) == 0; }),
            3);
}

TEST_F(CellSearchFixture, ActiveWorkbookOnly) {
  server.AddBook("A.xlsx", {"S"}).sheets[0].SetCell(1, 1, "x");
  server.AddBook("B.xlsx", {"S", "T"}).sheets[1].SetCell(2, 2, "x");
  server.SetActive(u"B.xlsx", u"S", 1, 1);
  CellSearchOptions options;
  options.activeBookOnly = true;
  auto search = Start("x", options);
  EXPECT_EQ(Run(*search), (Strings{"B.xlsx!T!R2C2=x"}));
  // Only B.xlsx is listed, and both its sheets are searched although only T holds a match.
  EXPECT_EQ(search->SheetCount(), 2);

  // With no active workbook the search lists nothing and still ends as Finished, not as Failed.
  server.activeBook = -1;
  auto none = Start("x", options);
  EXPECT_EQ(Run(*none), Strings{});
  EXPECT_EQ(none->GetState(), CellSearch::State::Finished);
}

TEST_F(CellSearchFixture, StopsAtTheCapAndSaysSo) {
  // 101 sheets of 100 matching cells: one over the cap.
  server.AddBook("Big.xlsx", {});
  // SetCell(c, r) fills a 10 by 10 block, so every sheet holds 100 matches.
  for (int s = 0; s < 101; ++s) {
    SheetModel sheet{U("S" + std::to_string(s))};
    for (int r = 1; r <= 10; ++r)
      for (int c = 1; c <= 10; ++c) sheet.SetCell(c, r, "x");
    server.books[0].sheets.push_back(std::move(sheet));
  }
  auto search = Start("x");
  const Strings hits = Run(*search);
  EXPECT_EQ(search->GetState(), CellSearch::State::Capped);
  EXPECT_EQ(hits.size(), CellSearch::kMaxHits);
  // The last hit is R10C10 of S99, the hundredth sheet. So the cap is reached exactly as 100
  // sheets × 100 cells are done, and S100 is never searched.
  EXPECT_EQ(hits.back(), "Big.xlsx!S99!R10C10=x");
  // Once capped, a further Step does nothing more and returns false.
  EXPECT_FALSE(search->Step());
}

TEST_F(CellSearchFixture, ClosedBookAndRenamedSheetAreSkippedWithANote) {
  server.AddBook("A.xlsx", {"S1", "S2"});
  server.AddBook("B.xlsx", {"T1", "T2"});
  server.AddBook("C.xlsx", {"U"});
  for (auto& book : server.books)
    for (auto& sheet : book.sheets) sheet.SetCell(1, 2, "x");
  auto search = Start("x");
  bool changed = false;
  const Strings hits = Run(*search, [&](int) {
    // While the first sheet is searched, B closes and A's second sheet is renamed.
    if (!changed && search->SheetNumber() == 1 && !search->Hits().empty()) {
      server.books.erase(server.books.begin() + 1);
      server.books[0].sheets[1].name = u"S2 renamed";
      changed = true;
    }
  });
  EXPECT_EQ(hits, (Strings{"A.xlsx!S1!R2C1=x", "C.xlsx!U!R2C1=x"}));
  EXPECT_EQ(search->GetState(), CellSearch::State::Finished);
  // The renamed sheet is reported under its old name. Each sheet of the closed book gets its own
  // note, and C.xlsx is still searched.
  EXPECT_EQ(Notes(*search),
            (Strings{"シート「S2」が見つからないため、飛ばしました。",
                     "ブック「B.xlsx」が閉じられたため、シート「T1」を飛ばしました。",
                     "ブック「B.xlsx」が閉じられたため、シート「T2」を飛ばしました。"}));
  // The closed book is listed once, though two of its sheets were skipped.
  EXPECT_EQ(search->ClosedBooks(), (std::vector<UnicodeString>{u"B.xlsx"}));
}

// A workbook is looked up once for all its sheets: one closed or saved under another name
// between two of its sheets must still be noticed.
TEST_F(CellSearchFixture, ABookGoneBetweenTwoOfItsSheetsSkipsTheRest) {
  for (const bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "saved under another name" : "closed");
    server.books.clear();
    server.AddBook("A.xlsx", {"S1", "S2", "S3"});
    server.AddBook("B.xlsx", {"T"});
    for (auto& book : server.books)
      for (auto& sheet : book.sheets) sheet.SetCell(1, 2, "x");
    auto search = Start("x");
    bool changed = false;
    const Strings hits = Run(*search, [&](int) {
      // This fires before the step that would search S2, after S1 has been searched under the old
      // name.
      if (!changed && search->SheetNumber() == 2) {
        if (renamed) {
          server.books[0].name = u"A2.xlsx";
        } else {
          server.books.erase(server.books.begin());
        }
        changed = true;
      }
    });
    // Renaming the book has the same effect as closing it. A.xlsx is no longer found by its listed
    // name, so its remaining sheets are noted under that name and B.xlsx is still searched.
    EXPECT_EQ(hits, (Strings{"A.xlsx!S1!R2C1=x", "B.xlsx!T!R2C1=x"}));
    EXPECT_EQ(Notes(*search),
              (Strings{"ブック「A.xlsx」が閉じられたため、シート「S2」を飛ばしました。",
                       "ブック「A.xlsx」が閉じられたため、シート「S3」を飛ばしました。"}));
  }
}

TEST_F(CellSearchFixture, AFailureOnALiveSheetSkipsItWithTheMessage) {
  server.AddBook("A.xlsx", {"S1", "S2"});
  for (auto& sheet : server.books[0].sheets) sheet.SetCell(1, 2, "x");
  // Only calls starting with S1's Find fail. The failing sheet is skipped with a note that carries
  // the server's message in brackets, and the next sheet is searched.
  server.FailCallsMatching("Cells(A.xlsx!S1).Find(", u"検索できません。");
  auto search = Start("x");
  EXPECT_EQ(Run(*search), (Strings{"A.xlsx!S2!R2C1=x"}));
  EXPECT_EQ(Notes(*search), (Strings{"シート「S1」を飛ばしました。（検索できません。）"}));
}

TEST_F(CellSearchFixture, BusyStopsWithTheBusyMessage) {
  server.AddBook("A.xlsx", {"S1", "S2"});
  for (auto& sheet : server.books[0].sheets) sheet.SetCell(1, 2, "x");
  // Every S2 call reports the application as busy. Unlike a plain failure, this ends the whole
  // search as Failed, and S1's hit is kept.
  server.BusyCallsMatching("Cells(A.xlsx!S2)");
  auto search = Start("x");
  EXPECT_EQ(Run(*search), (Strings{"A.xlsx!S1!R2C1=x"}));
  EXPECT_EQ(search->GetState(), CellSearch::State::Failed);
  EXPECT_EQ(search->Failure(), AutomationServer::BusyMessage());
}

TEST_F(CellSearchFixture, TheApplicationGoneStopsAsDisconnected) {
  server.AddBook("A.xlsx", {"S1", "S2"});
  for (auto& sheet : server.books[0].sheets) sheet.SetCell(1, 2, "x");
  // Gone while it lists the sheets, then gone while it searches; and revoked.
  for (const int at : {3, 20}) {
    server.ClearCalls();
    server.ClearFaults();
    server.DropAtCall(static_cast<size_t>(at));
    auto search = Start("x");
    Run(*search);
    EXPECT_EQ(search->GetState(), CellSearch::State::Disconnected) << at;
  }
  server.ClearFaults();
  auto search = Start("x");
  // Here the connection drops and the server is revoked just before the second sheet. The search
  // ends as Disconnected and keeps the one hit found on S1.
  Run(*search, [&](int) {
    if (search->SheetNumber() == 2) {
      server.DropConnection();
      server.Revoke();
    }
  });
  EXPECT_EQ(search->GetState(), CellSearch::State::Disconnected);
  EXPECT_EQ(search->Hits().size(), 1u);
}
