/*
 * Opens the HTML Help file, but first turns away files the viewer would show blank, and tells the
 * command line where the help file lies. CheckHelpFile sorts the file into three cases. A file
 * marked as coming from the internet, or one on a network path, gets its own warning and the
 * viewer never opens.
 */
#include "app/native/Help.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "app/Application.h"
#include "app/QtText.h"
#include "platform/win/HelpFileZone.h"
#include "platform/win/Win32Gui.h"

namespace kestrine::native {

namespace {

constexpr char16_t kHelpFromInternet[] =
    u"ヘルプ ファイル (kestrine.CHM) にインターネットから入手したファイルの印が付いているため、"
    u"Windows はヘルプの内容を表示しません。\n\n"
    u"エクスプローラーで kestrine.CHM を右クリックして [プロパティ] を開き、[全般] タブの"
    u"「許可する」をオンにして [OK] を押してから、もう一度ヘルプを開いてください。\n"
    u"ZIP ファイルを展開する前に ZIP ファイルで同じ操作をすると、展開したすべてのファイルから"
    u"この印が外れます。インストーラー版では、この操作は必要ありません。";
constexpr char16_t kHelpOnNetwork[] =
    u"ヘルプ ファイル (kestrine.CHM) がネットワーク上のフォルダーにあるため、"
    u"Windows はヘルプの内容を表示しません。\n\n"
    u"Kestrine のフォルダーをこのコンピューターのドライブ (たとえばドキュメント フォルダー) に"
    u"コピーしてそこから起動するか、インストーラー版をお使いください。";

}  // namespace

// HTML Help owned by the application's window; a missing file is reported by the viewer.
// A file the viewer would show blank gets a warning that says what to do instead.
void ShowHelp(QWidget* owner, const UnicodeString& helpFile, int topic) {
  switch (kestrine::win::CheckHelpFile(helpFile)) {
    case kestrine::win::HelpFileBlock::InternetZone:
      kestrine::app::ShowWarningBox(owner, kestrine::app::ToQString(kHelpFromInternet));
      return;
    case kestrine::win::HelpFileBlock::NetworkPath:
      kestrine::app::ShowWarningBox(owner, kestrine::app::ToQString(kHelpOnNetwork));
      return;
    case kestrine::win::HelpFileBlock::None:
      break;
  }
  // The viewer is owned by the owner's top-level window, not the widget itself; with no owner it
  // has none.
  const auto window =
      owner ? reinterpret_cast<kestrine::win::WindowHandle>(owner->window()->winId()) : nullptr;
  // Topic 0 opens the contents page; any other number opens that topic.
  if (topic == 0) {
    kestrine::win::ShowHelpContents(window, helpFile);
  } else {
    kestrine::win::ShowHelpTopic(window, helpFile, topic);
  }
}

// Gives the path with native separators, or an empty string when it names no existing file
// (missing, or a folder).
QString HelpLocation(const UnicodeString& helpFile) {
  const QString path = kestrine::app::ToQString(helpFile);
  return QFileInfo(path).isFile() ? QDir::toNativeSeparators(path) : QString();
}

}  // namespace kestrine::native
