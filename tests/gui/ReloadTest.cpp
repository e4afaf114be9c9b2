// The book tree and its two tables, as the reload builds them from the automation server.
#include <QApplication>
#include <QTreeWidget>

#include "GuiFixture.h"
#include "app/QtText.h"

namespace kestrine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The same text appears both in the warning box and in the status bar when no server can be
// reached.
const char kNoConnection[] = "Excelに接続できませんでした。";
const char kLoaded[] = "ブックを読み込みました。";

class ReloadTest : public GuiTest {
 protected:
  // Every bookmark made here points at column 0, row 0, which the tree shows as "[A:1]".
  void AddBookmark(TConfig& config, const char* book, const char* sheet) {
    config.Bookmarks.push_back(std::make_unique<TBookmarkItem>(u"", U(book), U(sheet), 0, 0));
  }
  // Returns the enabled state of each bookmark node, in the order the bookmarks were written to
  // the config.
  std::vector<bool> BookmarkNodesEnabled() const {
    std::vector<bool> out;
    const QTreeWidgetItem* root = form->BookmarkRoot();
    for (int i = 0; i < root->childCount(); ++i)
      out.push_back(TFormMain::IsNodeEnabled(root->child(i)));
    return out;
  }
  // Looks up the sheet table by number and returns it as "book!sheet". at() throws when no sheet
  // has that number.
  std::string SheetEntry(int number) const {
    const auto& entry = form->GetSheetTable().at(number);
    return U8(entry.first) + "!" + U8(entry.second);
  }
};

// Both hidden values, 0 and 2, keep a sheet out of the tree and the table. Numbers start at 1 and
// skip hidden sheets: S1 is 1, S3 is 2 and T1 is 3. C.xlsx is still listed, with no sheets.
TEST_F(ReloadTest, ListsVisibleSheetsNumberedInTreeOrder) {
  server.AddBook("A.xlsx", {"S1", "S2", "S3", "S4"});
  server.books[0].sheets[1].visible = 0;  // hidden
  server.books[0].sheets[3].visible = 2;  // hidden so that the user cannot show it
  server.AddBook("B.xlsx", {"T1"});
  server.AddBook("C.xlsx", {"H"}).sheets[0].visible = 0;
  server.Register();
  WriteConfig([&](TConfig& c) {
    AddBookmark(c, "B.xlsx", "T1");
    AddBookmark(c, "b.xlsx", "T1");  // names compare exactly
    AddBookmark(c, "Z.xlsx", "S");
    AddBookmark(c, "A.xlsx", "S2");  // the workbook decides, not the sheet
  });
  StartForm();

  EXPECT_THAT(BookNodes(), ElementsAre("A.xlsx[S1,S3]", "B.xlsx[T1]", "C.xlsx[]"));
  EXPECT_EQ(SheetEntry(1), "A.xlsx!S1");
  EXPECT_EQ(SheetEntry(2), "A.xlsx!S3");
  EXPECT_EQ(SheetEntry(3), "B.xlsx!T1");
  ExpectTablesMatchTree();
  EXPECT_EQ(Q8(form->GetStatusText()), kLoaded);
  // In order: B.xlsx is open, so true. "b.xlsx" differs in case, so false. Z.xlsx is not open, so
  // false. A.xlsx is open even though S2 is hidden, so true.
  EXPECT_THAT(BookmarkNodesEnabled(), ElementsAre(true, false, false, true));
  EXPECT_THAT(warnings.boxes, IsEmpty());

  // Everything is expanded, the root included; book and sheet nodes carry their images.
  QTreeWidget* tree = form->TreeViewBook;
  // Only nodes with children are checked, so the sheetless C.xlsx node is skipped.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    if (tree->topLevelItem(i)->childCount()) {
      EXPECT_TRUE(tree->topLevelItem(i)->isExpanded());
    }
  }
  // Top-level item 0 is the bookmark root, so workbook nodes start at index 1.
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("ブックマーク"));
  EXPECT_FALSE(tree->topLevelItem(1)->icon(0).isNull());
  EXPECT_FALSE(tree->topLevelItem(1)->child(0)->icon(0).isNull());
  // After a reload that succeeds, tree updates are back on and no override cursor remains.
  EXPECT_TRUE(tree->updatesEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Per workbook its windows until one is shown, then item, name, worksheets, count; per sheet
// worksheets, item, Visible and name, hidden ones included (the finder offers them).
TEST_F(ReloadTest, MakesTheCallsPerBookAndPerSheet) {
  server.AddBook("A.xlsx", {"S1", "S2"}).sheets[1].visible = 0;
  server.AddBook("B.xlsx", {});
  server.Register();
  StartForm();
  server.ClearCalls();

  form->ActionBookReloadExecute();

  // A's first window is visible, so no further windows are asked for. Worksheets() is fetched
  // again for each sheet. The hidden S2 still has Visible and Name read. B.xlsx has no sheets, so
  // its calls end at Count().
  EXPECT_THAT(
      server.CallStrings(),
      ElementsAre("Application.Workbooks()", "Workbooks.Count()", "Workbooks.item(1)",
                  "Workbook(A.xlsx).Windows()", "Windows(A.xlsx).Count()",
                  "Windows(A.xlsx).item(1)", "Window(A.xlsx#1).Visible()",
                  "Workbook(A.xlsx).Name()", "Workbook(A.xlsx).WorkSheets()",
                  "Worksheets(A.xlsx).Count()", "Workbook(A.xlsx).WorkSheets()",
                  "Worksheets(A.xlsx).item(1)", "Worksheet(A.xlsx!S1).Visible()",
                  "Worksheet(A.xlsx!S1).Name()", "Workbook(A.xlsx).WorkSheets()",
                  "Worksheets(A.xlsx).item(2)", "Worksheet(A.xlsx!S2).Visible()",
                  "Worksheet(A.xlsx!S2).Name()", "Workbooks.item(2)", "Workbook(B.xlsx).Windows()",
                  "Windows(B.xlsx).Count()", "Windows(B.xlsx).item(1)",
                  "Window(B.xlsx#1).Visible()", "Workbook(B.xlsx).Name()",
                  "Workbook(B.xlsx).WorkSheets()", "Worksheets(B.xlsx).Count()"));
}

// The personal macro workbook and other workbooks whose windows are all hidden are not listed
// anywhere, and a bookmark into one is greyed; one hidden window of two does not count.
TEST_F(ReloadTest, WorkbookWithEveryWindowHiddenIsNotListed) {
  server.AddBook("A.xlsx", {"S1"});
  // PERSONAL.XLSB's only window is hidden and None.xlsx has no window, so neither is listed.
  // Two.xlsx has one visible window of two, so it is listed.
  server.AddBook("PERSONAL.XLSB", {"Macros"}).windows = {false};
  server.AddBook("Two.xlsx", {"T1"}).windows = {false, true};
  server.AddBook("None.xlsx", {"N1"}).windows = {};
  server.Register();
  WriteConfig([&](TConfig& c) {
    AddBookmark(c, "PERSONAL.XLSB", "Macros");
    AddBookmark(c, "Two.xlsx", "T1");
  });
  StartForm();

  EXPECT_THAT(BookNodes(), ElementsAre("A.xlsx[S1]", "Two.xlsx[T1]"));
  // Unlisted workbooks take no numbers: A.xlsx!S1 is 1 and Two.xlsx!T1 is 2.
  EXPECT_EQ(SheetEntry(2), "Two.xlsx!T1");
  ExpectTablesMatchTree();
  EXPECT_THAT(BookmarkNodesEnabled(), ElementsAre(false, true));
  EXPECT_THAT(form->GetHiddenSheets(), IsEmpty());
  EXPECT_THAT(warnings.boxes, IsEmpty());
  // Windows are checked before Name, so the name of a workbook that is not listed is not read.
  for (const std::string& call : server.CallStrings())
    EXPECT_EQ(call.find("PERSONAL.XLSB).Name"), std::string::npos) << call;
}

// Hidden and very hidden sheets are kept beside the tables, in tree order, and only for the
// listed workbooks.
TEST_F(ReloadTest, KeepsTheHiddenSheetsNamesOutsideTheTables) {
  BookModel& a = server.AddBook("A.xlsx", {"S1", "H1", "S2", "V1"});
  a.sheets[1].visible = 0;
  a.sheets[3].visible = 2;
  server.AddBook("B.xlsx", {"H2"}).sheets[0].visible = 0;
  BookModel& personal = server.AddBook("PERSONAL.XLSB", {"Hid"});
  personal.sheets[0].visible = 0;
  personal.windows = {false};
  server.Register();
  StartForm();

  // B.xlsx is listed with no sheet nodes, because its only sheet is hidden.
  EXPECT_THAT(BookNodes(), ElementsAre("A.xlsx[S1,S2]", "B.xlsx[]"));
  EXPECT_EQ(form->GetSheetTable().size(), 2u);
  ExpectTablesMatchTree();
  std::vector<std::string> hidden;
  for (const auto& [book, sheet] : form->GetHiddenSheets())
    hidden.push_back(U8(book + u"!" + sheet));
  // PERSONAL.XLSB's hidden sheet is missing, because its workbook is not listed.
  EXPECT_THAT(hidden, ElementsAre("A.xlsx!H1", "A.xlsx!V1", "B.xlsx!H2"));

  // A failed reload keeps what it read, as the tables do.
  server.FailCallsMatching("Worksheet(B.xlsx!H2).Name", u"名前を取得できません。");
  form->ActionBookReloadExecute();
  // The failure comes at H2's name, so only A.xlsx's two hidden sheets, read before it, remain.
  EXPECT_EQ(form->GetHiddenSheets().size(), 2u);
}

TEST_F(ReloadTest, FailureMidwayKeepsWhatWasBuiltAndTheTablesTrue) {
  server.AddBook("A.xlsx", {"S1"});
  server.Register();
  WriteConfig([&](TConfig& c) { AddBookmark(c, "B.xlsx", "T1"); });
  StartForm();
  // B.xlsx is not open at start, so its bookmark is greyed.
  ASSERT_THAT(BookmarkNodesEnabled(), ElementsAre(false));

  server.books.clear();
  server.AddBook("A.xlsx", {"S1", "S2"});
  server.AddBook("B.xlsx", {"T1", "T2", "T3"});
  // The failure comes after T1 is read. The tree keeps A with S1 and S2, and B with T1, which
  // gives 3 entries in the sheet table.
  server.FailCallsMatching("Worksheet(B.xlsx!T2).Name", u"名前を取得できません。");
  form->SetStatusText(QStringLiteral("before"));
  form->ActionBookReloadExecute();

  EXPECT_THAT(warnings.Texts(), ElementsAre("名前を取得できません。"));
  // A warning raised during the reload has hourglass set, unlike the warnings from a jump.
  EXPECT_TRUE(warnings.boxes[0].hourglass);
  EXPECT_THAT(BookNodes(), ElementsAre("A.xlsx[S1,S2]", "B.xlsx[T1]"));
  ExpectTablesMatchTree();
  EXPECT_EQ(form->GetSheetTable().size(), 3u);
  // Nothing after the failure: no expanding, no status text, no new enabled states.
  EXPECT_FALSE(form->TreeViewBook->topLevelItem(1)->isExpanded());
  EXPECT_FALSE(form->TreeViewBook->topLevelItem(2)->isExpanded());
  EXPECT_EQ(Q8(form->GetStatusText()), "before");
  EXPECT_THAT(BookmarkNodesEnabled(), ElementsAre(false));
  EXPECT_TRUE(form->TreeViewBook->updatesEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The server is never registered here, so the first reload cannot connect. Only the bookmark root
// is left, and both tables stay empty.
TEST_F(ReloadTest, NoSpreadsheetAtStartLeavesOnlyTheBookmarks) {
  WriteConfig([&](TConfig& c) { AddBookmark(c, "A.xlsx", "S1"); });
  StartForm();

  ASSERT_EQ(warnings.boxes.size(), 1u);
  EXPECT_EQ(Q8(warnings.boxes[0].text), kNoConnection);
  EXPECT_TRUE(warnings.boxes[0].hourglass);
  EXPECT_EQ(Q8(form->GetStatusText()), kNoConnection);
  EXPECT_EQ(form->TreeViewBook->topLevelItemCount(), 1);
  EXPECT_THAT(BookmarkNodesEnabled(), ElementsAre(false));
  EXPECT_THAT(form->GetSheetTable(), IsEmpty());
  EXPECT_THAT(form->GetNodeTable(), IsEmpty());
}

TEST_F(ReloadTest, SpreadsheetGoneSinceTheLastReloadChangesNothing) {
  server.AddBook("A.xlsx", {"S1", "S2"});
  server.Register();
  WriteConfig([&](TConfig& c) { AddBookmark(c, "A.xlsx", "S1"); });
  StartForm();
  const auto tableBefore = form->GetSheetTable();

  // The server goes away after a successful start. The reload then fails before changing the tree,
  // the table or the bookmark states.
  server.Revoke();
  form->ActionBookReloadExecute();

  EXPECT_THAT(warnings.Texts(), ElementsAre(kNoConnection));
  EXPECT_EQ(Q8(form->GetStatusText()), kNoConnection);
  EXPECT_THAT(BookNodes(), ElementsAre("A.xlsx[S1,S2]"));
  EXPECT_EQ(form->GetSheetTable(), tableBefore);
  ExpectTablesMatchTree();
  EXPECT_THAT(BookmarkNodesEnabled(), ElementsAre(true));
}

TEST_F(ReloadTest, ConnectionLostDuringTheRebuild) {
  server.AddBook("A.xlsx", {"S1", "S2"});
  server.Register();
  StartForm();
  server.ClearCalls();
  // Counting from 0 in the call order shown in MakesTheCallsPerBookAndPerSheet, call 15 is
  // Worksheets(A.xlsx).item(2).
  server.DropAtCall(15);  // the second sheet's item

  form->ActionBookReloadExecute();

  EXPECT_THAT(warnings.Texts(), ElementsAre(U8(AutomationServer::DroppedMessage())));
  // S1 was built before the drop, so it stays in the tree.
  EXPECT_THAT(BookNodes(), ElementsAre("A.xlsx[S1]"));
  ExpectTablesMatchTree();
}

TEST_F(ReloadTest, TwoReloadsInARowGiveTheSameTreeAndNumbers) {
  server.AddBook("A.xlsx", {"S1", "S2"});
  server.AddBook("B.xlsx", {"T1"});
  server.Register();
  WriteConfig([&](TConfig& c) {
    AddBookmark(c, "B.xlsx", "T1");
    AddBookmark(c, "Q.xlsx", "T1");
  });
  StartForm();
  const auto books = BookNodes();
  const auto table = form->GetSheetTable();
  // The pointer is kept so the test can check that the reload reuses the same bookmark node.
  const QTreeWidgetItem* firstBookmark = form->BookmarkRoot()->child(0);

  form->ActionBookReloadExecute();

  EXPECT_EQ(BookNodes(), books);
  EXPECT_EQ(form->GetSheetTable(), table);
  ExpectTablesMatchTree();
  // Bookmark nodes are not rebuilt by the reload: same nodes, same place, same text.
  ASSERT_EQ(form->BookmarkRoot()->childCount(), 2);
  EXPECT_EQ(form->BookmarkRoot()->child(0), firstBookmark);
  // Q.xlsx is not open, but its node keeps its text and is only greyed.
  EXPECT_EQ(form->BookmarkRoot()->child(1)->text(0), QStringLiteral("Q.xlsx!T1[A:1]"));
  EXPECT_THAT(BookmarkNodesEnabled(), ElementsAre(true, false));
  EXPECT_THAT(warnings.boxes, IsEmpty());
}

TEST_F(ReloadTest, NoWorkbookOpenEmptiesTheTreeAndDisablesEveryBookmark) {
  server.AddBook("A.xlsx", {"S1"});
  server.Register();
  WriteConfig([&](TConfig& c) { AddBookmark(c, "A.xlsx", "S1"); });
  StartForm();
  ASSERT_THAT(BookmarkNodesEnabled(), ElementsAre(true));

  server.books.clear();
  form->SetStatusText(QStringLiteral("before"));
  // No workbooks is still a successful reload. The tree and tables are emptied, "before" is
  // replaced by the loaded text, and every bookmark is greyed.
  form->ActionBookReloadExecute();

  EXPECT_THAT(BookNodes(), IsEmpty());
  EXPECT_THAT(form->GetSheetTable(), IsEmpty());
  EXPECT_THAT(form->GetNodeTable(), IsEmpty());
  EXPECT_EQ(Q8(form->GetStatusText()), kLoaded);
  EXPECT_THAT(BookmarkNodesEnabled(), ElementsAre(false));
}

}  // namespace
}  // namespace kestrine::test
