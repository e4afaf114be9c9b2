// Bookmarks that open their workbook: the path kept when a bookmark is added or changed, the
// finder's rows for closed workbooks, and opening one.
#include <QAbstractItemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include "GuiFixture.h"
#include "ModalSteps.h"
#include "app/FormFinder.h"

namespace kestrine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The path holds non-ASCII folder names, a space and a comma, and the first test expects it
// unchanged inside the quotes of the Workbooks.Open call.
const char16_t kClosedPath[] = u"/データ/月次 報告, 2024/C.xlsx";

class ClosedBookmarkTest : public GuiTest {
 protected:
  // Open: A.xlsx {S1} saved, New1 {S} never saved. Bookmarks on A.xlsx!S1, on the closed
  // C.xlsx!Q1 C10 with its path, and on the closed D.xlsx without one.
  void Start(bool closedFileThere = true) {
    WriteConfig([](TConfig& config) {
      // The order A, C, D fixes the indexes: Bookmarks[1] and BookmarkRoot()->child(1) are the
      // C.xlsx bookmark. Column 2 and row 9 count from zero, so they show as "[C:10]" and land on
      // R10C3.
      for (const auto& [book, sheet] : {std::pair{u"A.xlsx", u"S1"}, std::pair{u"C.xlsx", u"Q1"},
                                        std::pair{u"D.xlsx", u"S1"}}) {
        config.Bookmarks.push_back(std::make_unique<TBookmarkItem>(u"", book, sheet, 2, 9));
      }
      // Only C.xlsx gets a stored path. D.xlsx has none, and the finder's rows for "xlsx" in the
      // first test include no row for it.
      config.SetBookmarkPath(config.Bookmarks[1].get(), kClosedPath);
    });
    server.AddBook("A.xlsx", {"S1"}).fullName = u"/データ/A.xlsx";
    server.AddBook("New1", {"S"});
    // With closedFileThere false the server has no file at kClosedPath, so choosing to open it
    // fails. The second test relies on that failure.
    if (closedFileThere) {
      BookModel closed{u"C.xlsx", {SheetModel{u"Q0"}, SheetModel{u"Q1"}}};
      closed.fullName = kClosedPath;
      server.closedFiles.push_back(closed);
    }
    server.SetActive(u"A.xlsx", u"S1", 1, 1);
    server.Register();
    StartForm();
    // Clears the calls made while the form starts, so CallStrings() in a test holds only what that
    // test's actions caused.
    server.ClearCalls();
  }
  TFormFinder& Finder() const { return *form->GetFinder(); }
  // Each row is its display text, followed by a space and the Qt::UserRole text when that text is
  // not empty. The open bookmark's row has no UserRole text, and the closed one's carries the
  // closed-workbook mark.
  std::vector<std::string> FinderRows(const char* query) {
    form->ActionFinder->trigger();
    QTest::keyClicks(Finder().EditQuery, query);
    const QAbstractItemModel* model = Finder().ListMatches->model();
    std::vector<std::string> out;
    for (int i = 0; i < model->rowCount(); ++i) {
      const QModelIndex index = model->index(i, 0);
      const QString book = index.data(Qt::UserRole).toString();
      out.push_back(Q8(index.data().toString()) + (book.isEmpty() ? "" : " " + Q8(book)));
    }
    return out;
  }
  // Selects the last row, which in these tests is the closed workbook's bookmark, then presses
  // Return in the query box to make the finder act on it.
  void ChooseLast() {
    QListView* list = Finder().ListMatches;
    list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 1, 0));
    QTest::keyClick(Finder().EditQuery, Qt::Key_Return);
  }
};

TEST_F(ClosedBookmarkTest, TheFinderListsClosedWorkbooksLastAndOpensOneOnYes) {
  Start();
  EXPECT_THAT(FinderRows("xlsx"),
              ElementsAre("A.xlsx!S1[C:10]", "S1 A.xlsx", "C.xlsx!Q1[C:10] （閉じたブック）"));

  // The open is asked about first. Only after pressing the yes button does the Workbooks.Open call
  // follow.
  ModalAnswers answers({[](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Q8(box->text()), "ブック「C.xlsx」は開かれていません。開きますか？");
    EXPECT_EQ(Q8(box->windowTitle()), "確認");
    Press("はい(&Y)")(modal);
  }});
  ChooseLast();
  EXPECT_TRUE(answers.AllStepsRan());
  EXPECT_THAT(warnings.boxes, IsEmpty());
  // Call 1 must open the stored path, not a path built from the bookmark's workbook name.
  EXPECT_EQ(server.CallStrings().at(1), "Workbooks.Open(\"" + U8(kClosedPath) + "\")");
  // The opened workbook is added after the open ones with both of its sheets, and the active cell
  // is the bookmark's own cell.
  EXPECT_THAT(BookNodes(), ElementsAre("A.xlsx[S1]", "New1[S]", "C.xlsx[Q0,Q1]"));
  EXPECT_EQ(server.ActiveCell(), "C.xlsx!Q1 R10C3");
}

TEST_F(ClosedBookmarkTest, NoOpensNothingAndAFailureWarnsAndKeepsTheBookmark) {
  Start(false);
  {
    // The braces end this ModalAnswers before the second one is made. Answering no must reach the
    // server with no call at all.
    ModalAnswers answers({Press("いいえ(&N)")});
    FinderRows("C.xlsx");
    ChooseLast();
    EXPECT_TRUE(answers.AllStepsRan());
  }
  EXPECT_THAT(server.CallStrings(), IsEmpty());

  ModalAnswers answers({Press("はい(&Y)")});
  FinderRows("C.xlsx");
  ChooseLast();
  EXPECT_TRUE(answers.AllStepsRan());
  // The failed open only warns, with the path in the text. The bookmark count stays 3 and its
  // stored path is unchanged.
  EXPECT_THAT(warnings.Texts(), ElementsAre("'" + U8(kClosedPath) + "' が見つかりません。"));
  EXPECT_EQ(form->GetConfig().Bookmarks.size(), 3u);
  EXPECT_EQ(form->GetConfig().GetBookmarkPath(form->GetConfig().Bookmarks[1].get()), kClosedPath);
  EXPECT_THAT(BookNodes(), ElementsAre("A.xlsx[S1]", "New1[S]"));
}

TEST_F(ClosedBookmarkTest, AddingKeepsTheWorkbooksPathAndANeverSavedOneHasNone) {
  Start();
  struct Case {
    const char16_t* book;
    const char16_t* sheet;
    const char16_t* path;
  };
  // New1 was never saved, so a bookmark added on it stores an empty path.
  for (const Case& c : {Case{u"A.xlsx", u"S1", u"/データ/A.xlsx"}, Case{u"New1", u"S", u""}}) {
    server.SetActive(c.book, c.sheet, 2, 2);
    ModalAnswers answers({Confirm()});
    form->ActionBookmarkInsert->trigger();
    ASSERT_TRUE(answers.AllStepsRan());
    const TConfig& config = form->GetConfig();
    EXPECT_EQ(U8(config.GetBookmarkPath(config.Bookmarks.back().get())), U8(c.path));
  }
  // Changing a bookmark whose workbook's path cannot be read now keeps the path it had.
  BookModel& opened = server.AddBook(u"C.xlsx", {u"Q1"});
  // The server now holds a different path for C.xlsx, but reading FullName fails, so the update
  // must not take this path either.
  opened.fullName = u"/elsewhere/C.xlsx";
  server.FailCallsMatching("Workbook(C.xlsx).FullName", u"Excel は応答していません。");
  // child(1) is the C.xlsx bookmark, which is the one the update changes.
  form->TreeViewBook->setCurrentItem(form->BookmarkRoot()->child(1));
  ModalAnswers answers({Confirm()});
  form->ActionBookmarkUpdateExecute();  // the action is enabled only by the context menu
  ASSERT_TRUE(answers.AllStepsRan());
  const TConfig& config = form->GetConfig();
  EXPECT_EQ(config.GetBookmarkPath(config.Bookmarks[1].get()), kClosedPath);
}

}  // namespace
}  // namespace kestrine::test
