// The finder's group in the general settings dialog: below the first controls, which keep
// their places, texts and tab order.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "QtTestSupport.h"
#include "WarningBoxes.h"
#include "settings/Config.h"
#include "settings/FormConfigGeneral.h"
#include "app/StartAtLoginGroup.h"

namespace kestrine::test {
namespace {

// Checks each control's exact geometry and text, then the form's width and the bottom panel, then
// where the finder group sits, and finally the tab chain.
TEST(FormConfigGeneralFinderTest, GroupSitsBelowAndTheFirstControlsStayAsTheyWere) {
  TFormConfigGeneral form;
  struct Place {
    QWidget* widget;
    QRect rect;
    const char* text;
  };
  // Each rect is (x, y, width, height) and must equal the widget's geometry exactly.
  const Place places[] = {
      {form.CheckBoxWindowPositionRestore,
       {16, 16, 265, 17},
       "前回終了時のウィンドウサイズを起動時に復元する"},
      {form.CheckBoxInTaskTray, {16, 46, 265, 17}, "最小化したときタスクトレイに入れる"},
      {form.CheckBoxUseHotKey, {16, 80, 161, 17}, "ホットキーを使用する"},
      {form.Label1, {67, 106, 20, 13}, "キー"},
      {form.ComboBoxHotKeyCode, {98, 103, 151, 21}, ""},
      {form.BitBtn1, {191, 16, 75, 25}, "OK"},
      {form.BitBtn2, {272, 16, 83, 25}, "キャンセル"},
  };
  for (const Place& p : places) {
    // Failures report the widget's object name followed by its expected text.
    SCOPED_TRACE(Q8(p.widget->objectName()) + p.text);
    EXPECT_EQ(p.widget->geometry(), p.rect);
    // Text is compared only for buttons and labels, so the combo box's empty entry is never
    // checked.
    if (auto* button = qobject_cast<QAbstractButton*>(p.widget)) {
      EXPECT_EQ(Q8(button->text()), p.text);
    } else if (auto* label = qobject_cast<QLabel*>(p.widget)) {
      EXPECT_EQ(Q8(label->text()), p.text);
    }
  }
  EXPECT_EQ(form.width(), 373);
  // The panel still runs along the whole bottom edge; the group fills the new space above it.
  EXPECT_EQ(form.PanelBottom->geometry(), QRect(0, form.height() - 57, 373, 57));
  const QRect group = form.GroupBoxFinder->geometry();
  EXPECT_GT(group.top(), form.ComboBoxHotKeyCode->geometry().bottom());
  EXPECT_LT(group.bottom(), form.PanelBottom->geometry().top());
  EXPECT_EQ(Q8(form.GroupBoxFinder->title()), "シートの検索");
  EXPECT_EQ(form.ComboBoxFinderHotKeyCode->count(), 76);
  EXPECT_FALSE(form.ComboBoxFinderHotKeyCode->isEditable());

  // Tab order: the described one, then the groups' controls, and round again.
  const QWidget* expected[] = {form.BitBtn1,
                               form.BitBtn2,
                               form.CheckBoxWindowPositionRestore,
                               form.CheckBoxInTaskTray,
                               form.CheckBoxUseHotKey,
                               form.ComboBoxHotKeyCode,
                               form.CheckBoxFinderUseHotKey,
                               form.ComboBoxFinderHotKeyCode,
                               form.CheckBoxBackUseHotKey,
                               form.ComboBoxBackHotKeyCode,
                               form.CheckBoxForwardUseHotKey,
                               form.ComboBoxForwardHotKeyCode,
                               form.CheckBoxCellSearchUseHotKey,
                               form.ComboBoxCellSearchHotKeyCode,
                               form.GroupBoxStartAtLogin->CheckBoxStartAtLogin,
                               form.BitBtn1};
  // Compares consecutive pairs. Widgets without TabFocus, such as labels and group boxes, are
  // skipped while following the focus chain, and the final BitBtn1 entry checks that the chain
  // wraps round.
  for (size_t i = 0; i + 1 < std::size(expected); ++i) {
    SCOPED_TRACE(Q8(expected[i]->objectName()));
    const QWidget* next = expected[i]->nextInFocusChain();
    while (next && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next, expected[i + 1]);
  }
}

// Index 40 has to survive loading; then clearing the checkbox and the selection has to be written
// back to the config.
TEST(FormConfigGeneralFinderTest, LoadAndStoreCarryTheFinderHotKey) {
  TConfig config;
  config.SetFinderHotKey(true, 40);
  TFormConfigGeneral form;
  form.LoadFromConfig(config);
  EXPECT_TRUE(form.CheckBoxFinderUseHotKey->isChecked());
  EXPECT_EQ(form.ComboBoxFinderHotKeyCode->currentIndex(), 40);

  form.CheckBoxFinderUseHotKey->setChecked(false);
  form.ComboBoxFinderHotKeyCode->setCurrentIndex(-1);
  form.StoreToConfig(config);
  EXPECT_FALSE(config.GetFinderUseHotKey());
  EXPECT_EQ(config.GetFinderHotKeyCodeIndex(), 0) << "no entry selected stores index 0";
}

// Back and forward's group: below the finder's, above the buttons; off by default with
// Ctrl+Alt+B and Ctrl+Alt+N, carried both ways.
TEST(FormConfigGeneralFinderTest, BackAndForwardGroupBelowTheFinders) {
  TFormConfigGeneral form;
  const QRect group = form.GroupBoxHistory->geometry();
  EXPECT_GT(group.top(), form.GroupBoxFinder->geometry().bottom());
  EXPECT_LT(group.bottom(), form.PanelBottom->geometry().top());
  EXPECT_EQ(Q8(form.GroupBoxHistory->title()), "戻る・進む");
  for (const QComboBox* combo : {form.ComboBoxBackHotKeyCode, form.ComboBoxForwardHotKeyCode}) {
    EXPECT_EQ(combo->count(), 76);
    EXPECT_FALSE(combo->isEditable());
  }
  for (const QWidget* w : {static_cast<QWidget*>(form.CheckBoxBackUseHotKey),
                           static_cast<QWidget*>(form.CheckBoxForwardUseHotKey)}) {
    // The checkboxes' geometry is relative to their parent, so it is shifted by the group's
    // top-left corner before the containment check, which assumes the group is that parent.
    EXPECT_TRUE(group.contains(w->geometry().translated(group.topLeft())));
  }

  TConfig config;
  form.LoadFromConfig(config);
  EXPECT_FALSE(form.CheckBoxBackUseHotKey->isChecked());
  EXPECT_EQ(Q8(form.ComboBoxBackHotKeyCode->currentText()), "Ctrl+Alt+B");
  EXPECT_FALSE(form.CheckBoxForwardUseHotKey->isChecked());
  EXPECT_EQ(Q8(form.ComboBoxForwardHotKeyCode->currentText()), "Ctrl+Alt+N");

  form.CheckBoxForwardUseHotKey->setChecked(true);
  form.ComboBoxForwardHotKeyCode->setCurrentIndex(70);
  form.StoreToConfig(config);
  // The back hotkey stays off at index 27, which is the index behind the Ctrl+Alt+B loaded above,
  // while forward is stored as on at index 70.
  EXPECT_TRUE(config.GetHistoryHotKeys() == (TConfig::THistoryHotKeys{false, 27, true, 70}));
}

}  // namespace
}  // namespace kestrine::test
