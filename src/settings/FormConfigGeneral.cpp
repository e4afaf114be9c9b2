/*
 * Builds the general settings dialog at fixed pixel positions: the window options and the main
 * hotkey, then four groups stacked below for the sheet finder, back and forward, cell search and
 * start at login, with the OK and Cancel panel pinned to the bottom edge. LoadFromConfig copies
 * TConfig's values into the controls, and StoreToConfig copies them back through TConfig's
 * setters, which clamp indices and mark optional sections for saving. Every hotkey list is filled
 * from the same THotKeyCode names, so a list's index is the very index stored in the config.
 * accept refuses clashing hotkeys before applying start at login and closing.
 */
#include "settings/FormConfigGeneral.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "app/QtText.h"
#include "hotkey/HotKeyClash.h"
#include "hotkey/HotKeyCode.h"
#include "settings/Config.h"
#include "app/StartAtLoginGroup.h"

using kestrine::app::ToQString;

namespace {

// The finder's group adds kFinderHeight below the first controls; the panel stays at the
// bottom edge, so the dialog grows and nothing above the group moves.
constexpr int kWidth = 373, kFinderHeight = 80, kPanelHeight = 57;
// Back and forward's group, below the finder's; the cell search's below it.
constexpr int kHistoryTop = 138 + kFinderHeight, kHistoryHeight = 80;
constexpr int kCellSearchTop = kHistoryTop + kHistoryHeight, kCellSearchHeight = 80;
// The start-at-login group below them, grown the same way.
constexpr int kStartAtLoginTop = kCellSearchTop + kCellSearchHeight, kStartAtLoginHeight = 52;
// Worked through: the finder spans 138 to 212, history starts at 218, cell search at 298 and start
// at login at 378; kHeight is 202 + 80 + 80 + 80 + 52 = 494, so the panel starts at 437.
constexpr int kHeight =
    202 + kFinderHeight + kHistoryHeight + kCellSearchHeight + kStartAtLoginHeight;

}  // namespace

TFormConfigGeneral::TFormConfigGeneral(QWidget* owner)
    : TBaseDialog(owner, QStringLiteral("FormConfigGeneral"), QStringLiteral("全般設定"),
                  QSize(kWidth, kHeight), HelpContext) {
  QFont font;
  // A pixel size rather than a point size, so the text's height is given in the same units as the
  // fixed geometry below.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("IPAPGothic")});
  font.setPixelSize(11);
  setFont(font);

  // Makes a top-level check box at x 16 and 17 pixels high; only its caption, top and width differ
  // between uses.
  auto checkBox = [this](const char* name, const QString& caption, int top, int width) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(16, top, width, 17);
    return box;
  };
  CheckBoxWindowPositionRestore =
      checkBox("CheckBoxWindowPositionRestore",
               QStringLiteral("前回終了時のウィンドウサイズを起動時に復元する"), 16, 265);
  CheckBoxInTaskTray =
      checkBox("CheckBoxInTaskTray", QStringLiteral("最小化したときタスクトレイに入れる"), 46, 265);
  CheckBoxUseHotKey =
      checkBox("CheckBoxUseHotKey", QStringLiteral("ホットキーを使用する"), 80, 161);

  Label1 = new QLabel(QStringLiteral("キー"), this);
  Label1->setGeometry(67, 106, 20, 13);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ComboBoxHotKeyCode = new QComboBox(this);
  ComboBoxHotKeyCode->setObjectName(QStringLiteral("ComboBoxHotKeyCode"));
  ComboBoxHotKeyCode->setEditable(false);
  ComboBoxHotKeyCode->setGeometry(98, 103, 151, 21);
  Label1->setBuddy(ComboBoxHotKeyCode);
  ComboBoxHotKeyCode->clear();
  // Built once and given to all five lists, so each holds the same names in the same order and an
  // index means the same hotkey in every list.
  QStringList names;
  for (const UnicodeString& name : THotKeyCode::GetNames()) names.append(ToQString(name));
  ComboBoxHotKeyCode->addItems(names);

  GroupBoxFinder = new QGroupBox(QStringLiteral("シートの検索"), this);
  GroupBoxFinder->setObjectName(QStringLiteral("GroupBoxFinder"));
  // Each group is drawn 6 pixels shorter than its slot, leaving that gap above the next one.
  GroupBoxFinder->setGeometry(8, 138, kWidth - 16, kFinderHeight - 6);
  CheckBoxFinderUseHotKey = new QCheckBox(QStringLiteral("ホットキーを使用する"), GroupBoxFinder);
  CheckBoxFinderUseHotKey->setObjectName(QStringLiteral("CheckBoxFinderUseHotKey"));
  CheckBoxFinderUseHotKey->setGeometry(8, 20, 161, 17);
  LabelFinderHotKeyCode = new QLabel(QStringLiteral("キー"), GroupBoxFinder);
  LabelFinderHotKeyCode->setGeometry(59, 46, 20, 13);
  LabelFinderHotKeyCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ComboBoxFinderHotKeyCode = new QComboBox(GroupBoxFinder);
  ComboBoxFinderHotKeyCode->setObjectName(QStringLiteral("ComboBoxFinderHotKeyCode"));
  ComboBoxFinderHotKeyCode->setEditable(false);
  ComboBoxFinderHotKeyCode->setGeometry(90, 43, 151, 21);
  LabelFinderHotKeyCode->setBuddy(ComboBoxFinderHotKeyCode);
  ComboBoxFinderHotKeyCode->addItems(names);

  GroupBoxHistory = new QGroupBox(QStringLiteral("戻る・進む"), this);
  GroupBoxHistory->setObjectName(QStringLiteral("GroupBoxHistory"));
  GroupBoxHistory->setGeometry(8, kHistoryTop, kWidth - 16, kHistoryHeight - 6);
  // Fills the member pointers passed by reference; the 21-pixel list sits 2 pixels higher than the
  // 17-pixel check box beside it, and both rows share the names built above.
  auto historyRow = [&](const char* boxName, const QString& caption, const char* comboName, int top,
                        QCheckBox*& box, QComboBox*& combo) {
    box = new QCheckBox(caption, GroupBoxHistory);
    box->setObjectName(QLatin1String(boxName));
    box->setGeometry(8, top, 181, 17);
    combo = new QComboBox(GroupBoxHistory);
    combo->setObjectName(QLatin1String(comboName));
    combo->setEditable(false);
    combo->setGeometry(194, top - 2, 151, 21);
    combo->addItems(names);
  };
  historyRow("CheckBoxBackUseHotKey", QStringLiteral("「戻る」のホットキー"),
             "ComboBoxBackHotKeyCode", 20, CheckBoxBackUseHotKey, ComboBoxBackHotKeyCode);
  historyRow("CheckBoxForwardUseHotKey", QStringLiteral("「進む」のホットキー"),
             "ComboBoxForwardHotKeyCode", 46, CheckBoxForwardUseHotKey, ComboBoxForwardHotKeyCode);
  GroupBoxCellSearch = new QGroupBox(QStringLiteral("セルの検索"), this);
  GroupBoxCellSearch->setObjectName(QStringLiteral("GroupBoxCellSearch"));
  GroupBoxCellSearch->setGeometry(8, kCellSearchTop, kWidth - 16, kCellSearchHeight - 6);
  CheckBoxCellSearchUseHotKey =
      new QCheckBox(QStringLiteral("ホットキーを使用する"), GroupBoxCellSearch);
  CheckBoxCellSearchUseHotKey->setObjectName(QStringLiteral("CheckBoxCellSearchUseHotKey"));
  CheckBoxCellSearchUseHotKey->setGeometry(8, 20, 161, 17);
  LabelCellSearchHotKeyCode = new QLabel(QStringLiteral("キー"), GroupBoxCellSearch);
  LabelCellSearchHotKeyCode->setGeometry(59, 46, 20, 13);
  LabelCellSearchHotKeyCode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ComboBoxCellSearchHotKeyCode = new QComboBox(GroupBoxCellSearch);
  ComboBoxCellSearchHotKeyCode->setObjectName(QStringLiteral("ComboBoxCellSearchHotKeyCode"));
  ComboBoxCellSearchHotKeyCode->setEditable(false);
  ComboBoxCellSearchHotKeyCode->setGeometry(90, 43, 151, 21);
  LabelCellSearchHotKeyCode->setBuddy(ComboBoxCellSearchHotKeyCode);
  ComboBoxCellSearchHotKeyCode->addItems(names);
  GroupBoxStartAtLogin = new StartAtLoginGroup(this);
  GroupBoxStartAtLogin->setGeometry(8, kStartAtLoginTop, kWidth - 16, kStartAtLoginHeight - 6);

  PanelBottom = new QWidget(this);
  PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  // Placed from kHeight, so the panel stays on the bottom edge whatever the groups above add.
  PanelBottom->setGeometry(0, kHeight - kPanelHeight, kWidth, kPanelHeight);
  BitBtn1 = AddOkButton(PanelBottom, QStringLiteral("BitBtn1"), QRect(191, 16, 75, 25));
  BitBtn2 = AddCancelButton(PanelBottom, QStringLiteral("BitBtn2"), QRect(272, 16, 83, 25));

  // The buttons come first, as the panel is first in the form's tab order.
  setTabOrder(BitBtn1, BitBtn2);
  // The chain then runs top to bottom through each check box and its list, ending at the
  // start-at-login group's check box.
  setTabOrder(BitBtn2, CheckBoxWindowPositionRestore);
  setTabOrder(CheckBoxWindowPositionRestore, CheckBoxInTaskTray);
  setTabOrder(CheckBoxInTaskTray, CheckBoxUseHotKey);
  setTabOrder(CheckBoxUseHotKey, ComboBoxHotKeyCode);
  setTabOrder(ComboBoxHotKeyCode, CheckBoxFinderUseHotKey);
  setTabOrder(CheckBoxFinderUseHotKey, ComboBoxFinderHotKeyCode);
  setTabOrder(ComboBoxFinderHotKeyCode, CheckBoxBackUseHotKey);
  setTabOrder(CheckBoxBackUseHotKey, ComboBoxBackHotKeyCode);
  setTabOrder(ComboBoxBackHotKeyCode, CheckBoxForwardUseHotKey);
  setTabOrder(CheckBoxForwardUseHotKey, ComboBoxForwardHotKeyCode);
  setTabOrder(ComboBoxForwardHotKeyCode, CheckBoxCellSearchUseHotKey);
  setTabOrder(CheckBoxCellSearchUseHotKey, ComboBoxCellSearchHotKeyCode);
  setTabOrder(ComboBoxCellSearchHotKeyCode, GroupBoxStartAtLogin->CheckBoxStartAtLogin);

  // accept is virtual in QDialog, so the click runs this class's accept with its hotkey checks
  // rather than the base one directly.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

TFormConfigGeneral::~TFormConfigGeneral() = default;

void TFormConfigGeneral::LoadFromConfig(const TConfig& config) {
  CheckBoxWindowPositionRestore->setChecked(config.WindowPositionRestore);
  CheckBoxInTaskTray->setChecked(config.InTaskTray);
  CheckBoxUseHotKey->setChecked(config.UseHotKey);
  // TConfig's setters and Load have already clamped these indices to 0 through kCount - 1.
  ComboBoxHotKeyCode->setCurrentIndex(config.GetHotKeyCodeIndex());
  CheckBoxFinderUseHotKey->setChecked(config.GetFinderUseHotKey());
  ComboBoxFinderHotKeyCode->setCurrentIndex(config.GetFinderHotKeyCodeIndex());
  const TConfig::THistoryHotKeys& history = config.GetHistoryHotKeys();
  CheckBoxBackUseHotKey->setChecked(history.backUse);
  ComboBoxBackHotKeyCode->setCurrentIndex(history.backIndex);
  CheckBoxForwardUseHotKey->setChecked(history.forwardUse);
  ComboBoxForwardHotKeyCode->setCurrentIndex(history.forwardIndex);
  CheckBoxCellSearchUseHotKey->setChecked(config.GetCellSearchUseHotKey());
  ComboBoxCellSearchHotKeyCode->setCurrentIndex(config.GetCellSearchHotKeyCodeIndex());
}

// currentIndex gives -1 for a list with nothing chosen, and TConfig's setters turn that into 0. A
// setter given the values it already holds leaves its section unmarked, so pressing OK on
// unchanged values adds no section to the file.
void TFormConfigGeneral::StoreToConfig(TConfig& config) const {
  config.WindowPositionRestore = CheckBoxWindowPositionRestore->isChecked();
  config.InTaskTray = CheckBoxInTaskTray->isChecked();
  config.UseHotKey = CheckBoxUseHotKey->isChecked();
  config.SetHotKeyCodeIndex(ComboBoxHotKeyCode->currentIndex());
  config.SetFinderHotKey(CheckBoxFinderUseHotKey->isChecked(),
                         ComboBoxFinderHotKeyCode->currentIndex());
  config.SetHistoryHotKeys({CheckBoxBackUseHotKey->isChecked(),
                            ComboBoxBackHotKeyCode->currentIndex(),
                            CheckBoxForwardUseHotKey->isChecked(),
                            ComboBoxForwardHotKeyCode->currentIndex()});
  config.SetCellSearchHotKey(CheckBoxCellSearchUseHotKey->isChecked(),
                             ComboBoxCellSearchHotKeyCode->currentIndex());
}

void TFormConfigGeneral::accept() {
  // An unselected list stores index 0, so it is compared as 0.
  const auto index = [](const QComboBox* box) { return std::max(box->currentIndex(), 0); };
  // The main and finder hotkeys are compared directly, and only when both are in use; for example
  // both at index 0, or both unselected, is refused.
  if (CheckBoxUseHotKey->isChecked() && CheckBoxFinderUseHotKey->isChecked() &&
      index(ComboBoxHotKeyCode) == index(ComboBoxFinderHotKeyCode)) {
    kestrine::app::ShowWarningBox(
        this, QStringLiteral(
                  "シートの検索のホットキーには、ほかのホットキーと違うキーを選んでください。"));
    return;
  }
  // Each later addition's hotkey against every other hotkey in use.
  struct HotKeyRow {
    const QCheckBox* box;
    const QComboBox* combo;
    const char16_t* refusal;  // none: checked only as another's
  };
  const char16_t kHistoryRefusal[] =
      u"「戻る」「進む」のホットキーには、ほかのホットキーと違うキーを選んでください。";
  // The main and finder rows have no refusal, so they only count among the others; back, forward
  // and cell search are each tested against every other checked row, including one another. Rows
  // are tested in this order, and the first one reported as clashing decides the message shown.
  const HotKeyRow rows[] = {
      {CheckBoxUseHotKey, ComboBoxHotKeyCode, nullptr},
      {CheckBoxFinderUseHotKey, ComboBoxFinderHotKeyCode, nullptr},
      {CheckBoxBackUseHotKey, ComboBoxBackHotKeyCode, kHistoryRefusal},
      {CheckBoxForwardUseHotKey, ComboBoxForwardHotKeyCode, kHistoryRefusal},
      {CheckBoxCellSearchUseHotKey, ComboBoxCellSearchHotKeyCode,
       u"セルの検索のホットキーには、ほかのホットキーと違うキーを選んでください。"}};
  for (const HotKeyRow& row : rows) {
    // An unchecked row is neither tested nor counted among the others.
    if (!row.refusal || !row.box->isChecked()) continue;
    std::vector<int> others;
    for (const HotKeyRow& other : rows) {
      if (&other != &row && other.box->isChecked()) others.push_back(index(other.combo));
    }
    // What counts as a clash is decided by HotKeyClashes; this loop only supplies the row's index
    // and those of every other checked row, each with -1 read as 0.
    if (HotKeyClashes(index(row.combo), others)) {
      kestrine::app::ShowWarningBox(this, QString::fromUtf16(row.refusal));
      return;
    }
  }
  // Last: the system's own record changes only once nothing refuses the dialog.
  GroupBoxStartAtLogin->Apply();
  // Closes through the base class; StoreToConfig is not called here, so the config stays unchanged
  // until a caller calls it.
  QDialog::accept();
}
