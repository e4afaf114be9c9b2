// The cell search through the real office's own search: the options, widths, hidden sheets,
// and a document closed while the search goes on.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include "Office.h"
#include "excel/CellSearch.h"

namespace kestrine::calc {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using Strings = std::vector<std::string>;

// One office is shared by every test in the suite. It is started once and closed at the end, and
// its documents are closed before each test.
class CalcCellSearch : public testing::Test {
 protected:
  static void SetUpTestSuite() { office_ = std::make_unique<Office>("cellsearch"); }
  static void TearDownTestSuite() { office_.reset(); }
  void SetUp() override { office_->CloseAll(); }

  // Finds an open spreadsheet by its title. It throws if none matches; the two test cases never
  // call it for a missing title. Every caller here runs it inside Link()->Run.
  Reference<css::sheet::XSpreadsheetDocument> Document(const UnicodeString& title) {
    auto link = office_->Link();
    Reference<css::container::XEnumeration> all =
        link->Desktop()->getComponents()->createEnumeration();
    while (all->hasMoreElements()) {
      Reference<css::sheet::XSpreadsheetDocument> document(all->nextElement(), UNO_QUERY);
      if (document.is() &&
          uno::FromOUString(Reference<css::frame::XTitle>(document, UNO_QUERY_THROW)->getTitle()) ==
              title)
        return document;
    }
    throw std::runtime_error("no such document");
  }

  // The index is zero-based, in the document's sheet order.
  Reference<css::sheet::XSpreadsheet> Sheet(const UnicodeString& title, int index) {
    Reference<css::container::XIndexAccess> sheets(Document(title)->getSheets(), UNO_QUERY_THROW);
    return Reference<css::sheet::XSpreadsheet>(sheets->getByIndex(index), UNO_QUERY_THROW);
  }

  // A new document with the given sheets; each sheet's texts go down column A, then B...
  UnicodeString Open(const std::vector<std::vector<std::pair<std::string, std::string>>>& sheets) {
    const UnicodeString title = office_->OpenNewSpreadsheet(static_cast<int>(sheets.size()));
    office_->Link()->Run([&] {
      for (size_t s = 0; s < sheets.size(); ++s) {
        auto sheet = Sheet(title, static_cast<int>(s));
        for (const auto& [cell, text] : sheets[s]) {
          // Cell names are one letter plus a 1-based row: "C3" gives column 2, row 2. Names like
          // "AA1" are not handled.
          const int column = cell[0] - 'A';
          const int row = std::stoi(cell.substr(1)) - 1;
          Reference<css::text::XTextRange>(sheet->getCellByPosition(column, row), UNO_QUERY_THROW)
              ->setString(uno::ToOUString(FromUtf8(text)));
        }
      }
    });
    return title;
  }

  // Hides the sheet through its IsVisible property, the same property that the benchmark's minimal
  // client checks.
  void Hide(const UnicodeString& title, int index) {
    office_->Link()->Run([&] {
      Reference<css::beans::XPropertySet>(Sheet(title, index), UNO_QUERY_THROW)
          ->setPropertyValue("IsVisible", Any(false));
    });
  }

  void Close(const UnicodeString& title) {
    office_->Link()->Run(
        [&] { Reference<css::util::XCloseable>(Document(title), UNO_QUERY_THROW)->close(true); });
  }

  // Hits carry 1-based columns and rows: column 3, row 3 prints as "C3". The sheet name and text
  // are converted back to UTF-8 so that they can be compared with the expectations.
  static std::string Where(const CellSearchHit& hit) {
    return ToUtf8(hit.sheet) + "!" + std::string(1, static_cast<char>('A' + hit.column - 1)) +
           std::to_string(hit.row) + "=" + ToUtf8(hit.text);
  }

  // The do-while calls the hook once before the first Step and again before each later one,
  // looping until Step returns false. The search is kept in search_ so that a test can check its
  // state, notes and closed books afterwards.
  Strings Search(const std::string& text, CellSearchOptions options,
                 const std::function<void(CellSearch&)>& between = {}) {
    options.text = FromUtf8(text);
    auto excel = TExcel::Connect();
    // EXPECT_TRUE does not stop the test, so a failed connection is still passed on to CellSearch.
    EXPECT_TRUE(excel);
    search_ = std::make_unique<CellSearch>(std::move(excel), options);
    do {
      if (between) between(*search_);
    } while (search_->Step());
    Strings hits;
    for (const auto& hit : search_->Hits()) hits.push_back(Where(hit));
    return hits;
  }

  static std::unique_ptr<Office> office_;
  std::unique_ptr<CellSearch> search_;
};

std::unique_ptr<Office> CalcCellSearch::office_;

TEST_F(CalcCellSearch, OptionsWidthsAndHiddenSheets) {
  const UnicodeString book = Open({
      {{"A1", "東京都"}, {"B1", "ＡＢＣ"}, {"C1", "abc"}, {"A2", "ｶﾞｲﾄﾞ"}, {"B2", "Abc def"}},
      {{"A1", "東京"}, {"A2", "abc"}},  // hidden
      {{"A2", "ガイド"}, {"C3", "東京"}, {"A4", "abc１２３"}},
  });
  // Index 1 is the second sheet, so its "東京" and "abc" must never appear, and the third sheet is
  // still reported as S3.
  Hide(book, 1);
  struct Case {
    const char* what;
    bool matchCase, matchByte, whole;
    Strings hits;
  };
  // The cases are read column by column. Without matchByte, "abc" also finds the full-width "ＡＢＣ"
  // and "ガイド" finds the half-width "ｶﾞｲﾄﾞ". matchCase drops "ＡＢＣ" and "Abc def". wholeCell turns
  // "東京" into a match only for the cell that is exactly "東京".
  const Case cases[] = {
      {"東京", false, false, false, {"S1!A1=東京都", "S3!C3=東京"}},
      {"東京", false, false, true, {"S3!C3=東京"}},
      {"abc",
       false,
       false,
       false,
       {"S1!B1=ＡＢＣ", "S1!C1=abc", "S1!B2=Abc def", "S3!A4=abc１２３"}},
      {"abc", true, false, false, {"S1!C1=abc", "S3!A4=abc１２３"}},
      {"abc", false, true, false, {"S1!C1=abc", "S1!B2=Abc def", "S3!A4=abc１２３"}},
      {"abc", true, true, true, {"S1!C1=abc"}},
      {"ABC", false, false, true, {"S1!B1=ＡＢＣ", "S1!C1=abc"}},
      {"ガイド", false, false, false, {"S1!A2=ｶﾞｲﾄﾞ", "S3!A2=ガイド"}},
      {"ｶﾞｲﾄﾞ", false, true, false, {"S1!A2=ｶﾞｲﾄﾞ"}},
      {"abc123", false, false, true, {"S3!A4=abc１２３"}},
      {"a.c", false, false, false, {}},  // no pattern is read into the text
  };
  for (const Case& c : cases) {
    CellSearchOptions options;
    options.matchCase = c.matchCase;
    options.matchByte = c.matchByte;
    options.wholeCell = c.whole;
    EXPECT_EQ(Search(c.what, options), c.hits)
        << c.what << " case " << c.matchCase << " byte " << c.matchByte << " whole " << c.whole;
    // Each search must end in Finished, not merely stop stepping.
    EXPECT_EQ(search_->GetState(), CellSearch::State::Finished);
  }
  // This is the last case's search, and the hidden sheet is not counted among the sheets searched.
  EXPECT_EQ(search_->SheetCount(), 2);
}

TEST_F(CalcCellSearch, ADocumentClosedWhileSearchingIsSkippedAndTheSearchGoesOn) {
  const UnicodeString first = Open({{{"A1", "鍵"}}, {{"B2", "鍵"}}});
  const UnicodeString second = Open({{{"A1", "鍵"}}, {{"A1", "鍵"}}});
  const UnicodeString third = Open({{{"C3", "合鍵"}}});
  bool closed = false;
  // The hook closes the second book once, before the Step at which SheetNumber() first reports 2,
  // so that book has not been searched yet.
  const Strings hits = Search("鍵", {}, [&](CellSearch& search) {
    if (!closed && search.SheetNumber() == 2) {
      Close(second);
      closed = true;
    }
  });
  // Neither of the second book's hits appears, and the third book's hit still follows the first
  // book's two.
  EXPECT_EQ(hits, (Strings{"S1!A1=鍵", "S2!B2=鍵", "S1!C3=合鍵"}));
  EXPECT_EQ(search_->GetState(), CellSearch::State::Finished);
  // The closed book is both listed and mentioned in the first of the two notes, while the search
  // itself still ends as Finished.
  EXPECT_EQ(search_->ClosedBooks(), std::vector<UnicodeString>{second});
  ASSERT_EQ(search_->Notes().size(), 2u);
  EXPECT_NE(search_->Notes()[0].find(second), UnicodeString::npos);
  EXPECT_EQ(search_->Hits().back().book, third);
  EXPECT_EQ(search_->Hits().front().book, first);
}

}  // namespace
}  // namespace kestrine::calc
