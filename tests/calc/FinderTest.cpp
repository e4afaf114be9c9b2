// The finder of the real program against a real office: a Japanese query and Enter, and the
// office shows that sheet.
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <QAbstractItemModel>
#include <QListView>

#include "GuiFixture.h"
#include "ModalSteps.h"
#include "Office.h"
#include "app/FormFinder.h"

namespace kestrine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CalcFinderTest : public GuiTest {};

TEST_F(CalcFinderTest, JapaneseQueryAndEnterShowThatSheetInTheOffice) {
  kestrine::calc::Office office("finder");
  office.OpenSamples();
  StartForm();
  ASSERT_THAT(warnings.boxes, IsEmpty());

  form->ActionFinder->trigger();
  TFormFinder& finder = *form->GetFinder();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&finder));
  // Full-width digit and blank, as a Japanese input method commits them.
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("６月　後"));
  QApplication::sendEvent(finder.EditQuery, &commit);
  std::vector<std::string> rows;
  for (const int i : finder.Shown())
    rows.push_back(Q8(finder.Row(i).book + "!" + finder.Row(i).text));
  EXPECT_THAT(rows, ElementsAre("予定表.xlsx!6月 後半"));

  QTest::keyClick(finder.EditQuery, Qt::Key_Return);
  EXPECT_FALSE(finder.isVisible());
  EXPECT_THAT(warnings.boxes, IsEmpty());
  EXPECT_EQ(U8(office.CurrentTitle()), "予定表.xlsx");
  EXPECT_EQ(U8(office.ActiveSheetName(u"予定表.xlsx")), "6月 後半");
}

// The samples' hidden and very hidden sheets come after the visible ones; "はい" shows the very
// hidden one in the office and goes there. A document loaded hidden is listed nowhere.
TEST_F(CalcFinderTest, HiddenSheetIsShownInTheOfficeAndJumpedTo) {
  kestrine::calc::Office office("finder");
  office.OpenSamples();
  const UnicodeString loadedHidden = office.OpenHiddenSpreadsheet(1);
  StartForm();
  ASSERT_THAT(warnings.boxes, IsEmpty());
  EXPECT_THAT(BookNodes(),
              ElementsAre("Budget.xlsx[Summary,January,February,March]",
                          "予定表.xlsx[4月,5月,6月 後半]", "Inventory.ods[Stock,Suppliers]"));
  EXPECT_EQ(form->GetHiddenSheets().size(), 4u);

  form->ActionFinder->trigger();
  TFormFinder& finder = *form->GetFinder();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&finder));
  QTest::keyClicks(finder.EditQuery, QStringLiteral("budget"));
  std::vector<std::string> rows;
  const QAbstractItemModel* model = finder.ListMatches->model();
  for (int i = 0; i < model->rowCount(); ++i)
    rows.push_back(Q8(model->index(i, 0).data().toString()));
  EXPECT_THAT(rows, ElementsAre("Summary", "January", "February", "March", "Notes（非表示）",
                                "Rates（非表示）"));

  QTest::keyClicks(finder.EditQuery, QStringLiteral(" rates"));
  ModalAnswers yes({Press("はい(&Y)")});
  QTest::keyClick(finder.EditQuery, Qt::Key_Return);
  EXPECT_TRUE(yes.AllStepsRan());
  EXPECT_THAT(warnings.boxes, IsEmpty());
  EXPECT_TRUE(office.IsSheetVisible(u"Budget.xlsx", u"Rates"));
  EXPECT_EQ(U8(office.CurrentTitle()), "Budget.xlsx");
  EXPECT_EQ(U8(office.ActiveSheetName(u"Budget.xlsx")), "Rates");
  EXPECT_EQ(BookNodes()[0], "Budget.xlsx[Summary,January,February,Rates,March]");
  for (const std::string& node : BookNodes()) EXPECT_NE(node.find(U8(loadedHidden)), 0u);
}

}  // namespace
}  // namespace kestrine::test
