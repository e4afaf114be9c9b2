// The main window's side of the cell search: Ctrl+Shift+F, the window's jumps and its hotkey.
#include <QAction>
#include <QApplication>

#include "app/Application.h"
#include "app/FormCellSearch.h"
#include "app/FormMain.h"
#include "app/Messages.h"
#include "app/native/GlobalHotKey.h"
#include "hotkey/HotKeyClash.h"
#include "hotkey/HotKeyCode.h"

using kestrine::app::kHotKeyFailed;

namespace {

// The other hotkeys take 1..100 and 101 (the finder).
constexpr int kCellSearchHotKeyId = 102;

}  // namespace

void TFormMain::SetUpCellSearch() {
  ActionCellSearch = new QAction(QStringLiteral("セルの検索"), this);
  ActionCellSearch->setObjectName(QStringLiteral("ActionCellSearch"));
  ActionCellSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  // Also from the finder and the search window itself; no tool button, no menu entry.
  ActionCellSearch->setShortcutContext(Qt::ApplicationShortcut);
  addAction(ActionCellSearch);
  connect(ActionCellSearch, &QAction::triggered, this,
          kestrine::app::Reported([this] { ShowCellSearch(); }));

  connect(HotKey, &kestrine::native::GlobalHotKey::Activated, this, [this](int id) {
    if (id != kCellSearchHotKeyId || !CellSearchHotKeyRegistered ||
        QApplication::activeModalWidget())
      return;
    kestrine::app::Reported([this] { ShowCellSearch(); })();
  });
}

void TFormMain::ShowCellSearch() {
  // Made when first asked for, not while the program starts.
  if (!CellSearchForm) {
    CellSearchForm = std::make_unique<TFormCellSearch>();
    CellSearchForm->OnJump = [this](const CellSearchHit& hit) {
      ActivateInExcel(hit.book, hit.sheet, hit.column, hit.row);
    };
  }
  CellSearchForm->Open(this, ActionViewStayOnTop->isChecked());
}

void TFormMain::WithdrawCellSearchHotKey() {
  if (!CellSearchHotKeyRegistered) return;
  HotKey->Unregister(kCellSearchHotKeyId);
  CellSearchHotKeyRegistered = false;
}

void TFormMain::UpdateCellSearchHotKey() {
  WithdrawCellSearchHotKey();
  if (!Config.GetCellSearchUseHotKey()) return;
  const int index = Config.GetCellSearchHotKeyCodeIndex();
  std::vector<int> others;
  if (Config.UseHotKey) others.push_back(Config.GetHotKeyCodeIndex());
  if (Config.GetFinderUseHotKey()) others.push_back(Config.GetFinderHotKeyCodeIndex());
  if (BackHotKeyRegistered) others.push_back(Config.GetHistoryHotKeys().backIndex);
  if (ForwardHotKeyRegistered) others.push_back(Config.GetHistoryHotKeys().forwardIndex);
  const THotKeyCode code = THotKeyCode::FromIndex(static_cast<unsigned>(index));
  // A file edited by hand may give it another hotkey's combination: that one keeps it.
  if (!HotKeyClashes(index, others) && HotKey->Register(kCellSearchHotKeyId, code)) {
    CellSearchHotKeyRegistered = true;
    return;
  }
  WarnAndShowStatus(QString::fromUtf16(kHotKeyFailed));
}
