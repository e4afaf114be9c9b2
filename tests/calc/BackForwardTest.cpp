// Back and forward, and a bookmark that opens its closed workbook, with the real program against
// a real office.
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "GuiFixture.h"
#include "ModalSteps.h"
#include "Office.h"
#include "app/FormFinder.h"

namespace kestrine::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CalcBackForwardTest : public GuiTest {
 protected:
  QTreeWidgetItem* SheetNode(const char* book, const char* sheet) const {
    // The search starts at top-level item 1, so the first top-level node is never searched as a
    // book. Books and sheets match by exact displayed text.
    for (int b = 1; b < form->TreeViewBook->topLevelItemCount(); ++b) {
      QTreeWidgetItem* node = form->TreeViewBook->topLevelItem(b);
      if (Q8(node->text(0)) != book) continue;
      for (int s = 0; s < node->childCount(); ++s)
        if (Q8(node->child(s)->text(0)) == sheet) return node->child(s);
    }
    // A non-fatal failure: the test goes on with the null node.
    ADD_FAILURE() << "no node " << book << "!" << sheet;
    return nullptr;
  }
};

// The first jump notes no place, so Budget enters the history only at the second jump, after its
// cell (column 2, row 3) is selected. Back must restore that book, sheet and cell, and forward
// must return to the second book at (1, 2).
TEST_F(CalcBackForwardTest, JumpBackAndForwardInTheOffice) {
  kestrine::calc::Office office("backforward");
  office.OpenSamples();
  StartForm();
  ASSERT_THAT(warnings.boxes, IsEmpty());

  // The first jump finds no current document in a headless office: no place, no message.
  DoubleClick(SheetNode("Budget.xlsx", "January"));
  EXPECT_THAT(warnings.boxes, IsEmpty());
  office.SelectCell(u"Budget.xlsx", 2, 3);

  DoubleClick(SheetNode("予定表.xlsx", "6月 後半"));
  ASSERT_EQ(U8(office.CurrentTitle()), "予定表.xlsx");
  ASSERT_FALSE(form->GetJumpHistory().BackPlaces().empty());
  // The place noted on leaving Budget is at the front of BackPlaces.
  const TJumpPlace& noted = form->GetJumpHistory().BackPlaces().front();
  EXPECT_EQ(U8(noted.book) + "!" + U8(noted.sheet), "Budget.xlsx!January");
  office.SelectCell(u"予定表.xlsx", 1, 2);

  form->ActionHistoryBack->trigger();
  EXPECT_THAT(warnings.boxes, IsEmpty());
  EXPECT_EQ(U8(office.CurrentTitle()), "Budget.xlsx");
  EXPECT_EQ(U8(office.ActiveSheetName(u"Budget.xlsx")), "January");
  EXPECT_EQ(office.SelectedCell(u"Budget.xlsx"), std::make_pair(2, 3));

  form->ActionHistoryForward->trigger();
  EXPECT_THAT(warnings.boxes, IsEmpty());
  EXPECT_EQ(U8(office.CurrentTitle()), "予定表.xlsx");
  EXPECT_EQ(U8(office.ActiveSheetName(u"予定表.xlsx")), "6月 後半");
  EXPECT_EQ(office.SelectedCell(u"予定表.xlsx"), std::make_pair(1, 2));
}

// The bookmark's file lives under a path with Japanese, a blank and a comma. The finder lists it
// after the open Inventory.ods's sheet of the same name, marked closed. Choosing it and answering
// yes opens the file.
TEST_F(CalcBackForwardTest, ABookmarkOpensItsClosedWorkbookAndLandsOnTheCell) {
  kestrine::calc::Office office("closedbook");
  office.OpenSamples();
  // A copy under a folder and name with Japanese, a blank and a comma.
  const fs::path folder = home.Path() / fs::u8path("月次 報告, 2024");
  fs::create_directories(folder);
  const fs::path file = folder / fs::u8path("在庫 一覧.ods");
  fs::copy_file(fs::path(kestrine::calc::SamplesDir()) / "Inventory.ods", file,
                fs::copy_options::overwrite_existing);
  WriteConfig([&](TConfig& config) {
    config.Bookmarks.push_back(
        std::make_unique<TBookmarkItem>(u"", u"在庫 一覧.ods", u"Suppliers", 1, 1));
    // The path is set only after the item is in the list, from the filesystem's UTF-8 string.
    config.SetBookmarkPath(config.Bookmarks[0].get(), FromUtf8(file.string()));
  });
  StartForm();
  ASSERT_THAT(warnings.boxes, IsEmpty());

  form->ActionFinder->trigger();
  TFormFinder& finder = *form->GetFinder();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&finder));
  QTest::keyClicks(finder.EditQuery, "Suppliers");
  ASSERT_EQ(finder.Shown().size(), 2u);  // the open Inventory.ods's sheet, then the bookmark
  EXPECT_TRUE(finder.Row(finder.Shown()[1]).closed);
  // Row 1 is the bookmark, second in Shown.
  finder.ListMatches->setCurrentIndex(finder.ListMatches->model()->index(1, 0));
  {
    // Presses the yes button of the dialog that opens; AllStepsRan checks that the dialog did
    // appear.
    ModalAnswers answers({Press("はい(&Y)")});
    QTest::keyClick(finder.EditQuery, Qt::Key_Return);
    EXPECT_TRUE(answers.AllStepsRan());
  }

  EXPECT_THAT(warnings.boxes, IsEmpty());
  EXPECT_EQ(U8(office.CurrentTitle()), "在庫 一覧.ods");
  EXPECT_EQ(U8(office.ActiveSheetName(u"在庫 一覧.ods")), "Suppliers");
  EXPECT_EQ(office.SelectedCell(u"在庫 一覧.ods"), std::make_pair(2, 2));

  // Gone from the disk: the office's message in a warning box, the bookmark stays.
  office.CloseAll();
  fs::remove(file);
  // The reload drops the closed Inventory.ods from the finder, so only the bookmark matches.
  form->ActionBookReloadExecute();
  form->ActionFinder->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&finder));
  QTest::keyClicks(finder.EditQuery, "Suppliers");
  ASSERT_EQ(finder.Shown().size(), 1u);
  ModalAnswers again({Press("はい(&Y)")});
  QTest::keyClick(finder.EditQuery, Qt::Key_Return);
  EXPECT_TRUE(again.AllStepsRan());
  // Exactly one warning box carries the office's failure, and the bookmark is still in the
  // configuration.
  ASSERT_EQ(warnings.boxes.size(), 1u);
  EXPECT_EQ(form->GetConfig().Bookmarks.size(), 1u);
}

}  // namespace
}  // namespace kestrine::test
