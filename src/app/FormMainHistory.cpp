// The main window's back and forward across jumps, with their keys and global hotkeys, and the
// bookmarks whose workbook is closed but whose path is known.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/Application.h"
#include "app/CursorHourGlass.h"
#include "app/FormMain.h"
#include "app/Messages.h"
#include "app/NoConnection.h"
#include "app/QtText.h"
#include "app/native/GlobalHotKey.h"
#include "base/Exception.h"
#include "excel/Excel.h"
#include "hotkey/HotKeyClash.h"
#include "hotkey/HotKeyCode.h"

using kestrine::app::kHotKeyFailed;
using kestrine::app::ToQString;

namespace {

// Clear of the main hotkey's 1..100 and the finder's 101.
constexpr int kBackHotKeyId = 111, kForwardHotKeyId = 112;

const char16_t kPlacesSkipped[] = u"ブックまたはシートがなくなった場所を飛ばしました。";
const char16_t kNoBackPlace[] = u"戻る場所がありません。";
const char16_t kNoForwardPlace[] = u"進む場所がありません。";

// A workbook never saved answers FullName with its bare name: no path.
bool IsPath(const UnicodeString& fullName, const UnicodeString& name) {
  return !fullName.empty() && fullName != name;
}

}  // namespace

void TFormMain::SetUpHistory() {
  using kestrine::app::Reported;
  ActionHistoryBack = new QAction(QStringLiteral("戻る"), this);
  ActionHistoryBack->setObjectName(QStringLiteral("ActionHistoryBack"));
  ActionHistoryBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  ActionHistoryForward = new QAction(QStringLiteral("進む"), this);
  ActionHistoryForward->setObjectName(QStringLiteral("ActionHistoryForward"));
  ActionHistoryForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  // On the window only, as the finder's Ctrl+F: no tool button, no menu entry.
  addAction(ActionHistoryBack);
  addAction(ActionHistoryForward);
  connect(ActionHistoryBack, &QAction::triggered, this, Reported([this] { HistoryBack(); }));
  connect(ActionHistoryForward, &QAction::triggered, this, Reported([this] { HistoryForward(); }));

  connect(HotKey, &kestrine::native::GlobalHotKey::Activated, this, [this](int id) {
    // A modal dialog of this program is open: the jump would go on behind it.
    if (QApplication::activeModalWidget()) return;
    if (id == kBackHotKeyId && BackHotKeyRegistered) {
      kestrine::app::Reported([this] { HistoryBack(); })();
    } else if (id == kForwardHotKeyId && ForwardHotKeyRegistered) {
      kestrine::app::Reported([this] { HistoryForward(); })();
    }
  });
}

void TFormMain::HistoryBack() {
  StepHistory(TJumpHistory::Direction::Back);
}
void TFormMain::HistoryForward() {
  StepHistory(TJumpHistory::Direction::Forward);
}

void TFormMain::StepHistory(TJumpHistory::Direction direction) {
  QString message;
  try {
    TCursorHourGlass hourGlass;
    const std::unique_ptr<TExcel> excel = TExcel::Connect();
    if (!excel) throw Exception(kestrine::app::NoConnectionText());
    const std::optional<TJumpPlace> here = ReadPlace(*excel);
    Excel::TWorkbooks books = excel->Workbooks();
    const auto reach = [&](const TJumpPlace& place) {
      try {
        Excel::TWorkbook book = books.Item(place.book);
        Excel::TWorksheet sheet = book.WorkSheets().Item(place.sheet);
        if (sheet.Visible() != -1) return TJumpHistory::Reach::Gone;
      } catch (const Exception&) {
        // Only while the application still answers is a failed lookup a place that is gone;
        // otherwise this throws and the place stays.
        books.Count();
        return TJumpHistory::Reach::Gone;
      }
      excel->ActivateSheet(place.book, place.sheet, place.column, place.row);
      NoteRecentPlace(place.book, place.sheet);
      return TJumpHistory::Reach::Reached;
    };
    const TJumpHistory::StepResult result = JumpHistory.Step(direction, here, reach);
    if (result.skipped > 0) {
      SetStatusText(ToQString(kPlacesSkipped));
    } else if (!result.reached) {
      SetStatusText(
          ToQString(direction == TJumpHistory::Direction::Back ? kNoBackPlace : kNoForwardPlace));
    }
    return;
  } catch (const Exception& e) {
    message = ToQString(e.Message());
  }
  WarnAndShowStatus(message);
}

void TFormMain::WithdrawHistoryHotKeys() {
  if (BackHotKeyRegistered) HotKey->Unregister(kBackHotKeyId);
  if (ForwardHotKeyRegistered) HotKey->Unregister(kForwardHotKeyId);
  BackHotKeyRegistered = ForwardHotKeyRegistered = false;
}

void TFormMain::UpdateHistoryHotKeys() {
  WithdrawHistoryHotKeys();
  const TConfig::THistoryHotKeys& keys = Config.GetHistoryHotKeys();
  // A file edited by hand may give one another hotkey's combination: the one registered
  // first keeps it.
  std::vector<int> others;
  if (Config.UseHotKey) others.push_back(Config.GetHotKeyCodeIndex());
  if (Config.GetFinderUseHotKey()) others.push_back(Config.GetFinderHotKeyCodeIndex());
  const auto registerKey = [this, &others](int id, int index) {
    const THotKeyCode code = THotKeyCode::FromIndex(static_cast<unsigned>(index));
    if (!HotKeyClashes(index, others) && HotKey->Register(id, code)) {
      others.push_back(index);
      return true;
    }
    WarnAndShowStatus(QString::fromUtf16(kHotKeyFailed));
    return false;
  };
  if (keys.backUse) BackHotKeyRegistered = registerKey(kBackHotKeyId, keys.backIndex);
  if (keys.forwardUse) ForwardHotKeyRegistered = registerKey(kForwardHotKeyId, keys.forwardIndex);
}

void TFormMain::KeepBookmarkPath(TExcel* excel, const TBookmarkItem* item,
                                 const UnicodeString& previousBook,
                                 const UnicodeString& previousPath) {
  UnicodeString path;
  try {
    Excel::TWorkbook book = excel->Workbooks().Item(item->BookName);
    const UnicodeString fullName = book.FullName();
    if (IsPath(fullName, book.Name())) path = fullName;
  } catch (const Exception&) {
    // Not readable now: a change to the same workbook keeps the path it had.
    if (item->BookName == previousBook) path = previousPath;
  }
  Config.SetBookmarkPath(item, path);
}

void TFormMain::OpenClosedBookmark(int index) {
  const TBookmarkItem& bookmark = *Config.Bookmarks.at(static_cast<size_t>(index));
  const UnicodeString path = Config.GetBookmarkPath(&bookmark);
  if (path.empty()) return;
  {
    const TStayOnTopPause pause(*this);
    if (!kestrine::app::ShowConfirmationBox(this, ToQString(u"ブック「" + bookmark.BookName +
                                                            u"」は開かれていません。開きますか？")))
      return;
  }
  QString message;
  try {
    TCursorHourGlass hourGlass;
    // Only a running application: none is started for this.
    const std::unique_ptr<TExcel> excel = TExcel::Connect();
    if (!excel) throw Exception(kestrine::app::NoConnectionText());
    excel->Workbooks().Open(path);
  } catch (const Exception& e) {
    message = ToQString(e.Message());
  }
  if (!message.isEmpty()) {
    kestrine::app::ShowWarningBox(this, message);
    return;
  }
  ActionBookReloadExecute();
  if (static_cast<size_t>(index) < Config.Bookmarks.size()) JumpToBookmark(index);
}
