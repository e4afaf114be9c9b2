// Start at login on POSIX desktops: an XDG autostart entry named after the program's own
// desktop entry, in $XDG_CONFIG_HOME/autostart.
#include "platform/StartAtLogin.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/Exception.h"
#include "platform/Platform.h"

namespace kestrine::platform {

namespace {

constexpr int kAppData = 26;  // the XDG config folder

// Empty when no config folder is found; the slash check avoids a doubled separator when the config
// path ends in one.
UnicodeString Folder() {
  const UnicodeString config = GetSpecialFolderPath(kAppData);
  if (config.empty()) return {};
  return config + (config.back() == u'/' ? u"" : u"/") + u"autostart";
}

UnicodeString EntryPath() {
  const UnicodeString folder = Folder();
  // An empty folder passes through as empty, which both public functions take to mean there is no
  // place for the entry.
  return folder.empty() ? folder : folder + u"/com.quorvane.Kestrine.desktop";
}

// error 0 means no system reason is known, and only the fixed message is thrown.
[[noreturn]] void Fail(int error) {
  UnicodeString text = u"ログイン時の起動の設定を変更できませんでした。";
  if (error != 0) text += u"\n" + SystemErrorText(error);
  throw Exception(text);
}

// The program as one argument of Exec: quoted when it holds a character the desktop's
// command-line rules reserve, "%" doubled; then the escapes every string value takes.
std::string ExecValue(const std::string& program) {
  // Two passes in order: quoting for the command line, then escaping for the key file. Example:
  // /x/a$b is quoted to "/x/a\$b", and the second pass doubles its backslash, giving "/x/a\\$b";
  // /x/50% needs no quotes and becomes /x/50%%.
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string argument;
  if (program.find_first_of(kReserved) == std::string::npos) {
    argument = program;
  } else {
    argument = "\"";
    for (char c : program) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') argument += '\\';
      argument += c;
    }
    argument += '"';
  }
  std::string value;
  for (char c : argument) {
    switch (c) {
      case '%':
        value += "%%";
        break;
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

// "Hidden=true" or GNOME's own switch turned off: the desktop skips the entry.
bool SwitchedOff(const std::string& text) {
  // Reads line by line and honours only keys in the [Desktop Entry] group. CRLF endings are
  // accepted and spaces around key and value are trimmed, so "Hidden = true" counts; values
  // compare exactly, so "True" does not.
  bool inMainGroup = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    auto trim = [](std::string s) {
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
      while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
      return s;
    };
    const std::string key = trim(line.substr(0, equals)), value = trim(line.substr(equals + 1));
    if ((key == "Hidden" && value == "true") ||
        (key == "X-GNOME-Autostart-enabled" && value == "false"))
      return true;
  }
  return false;
}

}  // namespace

// A missing, unreadable or switched-off entry reads as off. The Exec line is not compared with the
// running program's path.
bool IsStartAtLogin() {
  const UnicodeString path = EntryPath();
  if (path.empty() || GetFileState(path) != FileState::File) return false;
  std::string text;
  int error = 0;
  return ReadWholeFile(path, text, error) && !SwitchedOff(text);
}

// Turning off with no config folder does nothing, since there is nothing to remove; turning on
// without one throws with no system reason.
void SetStartAtLogin(bool on, const UnicodeString& programPath) {
  const UnicodeString path = EntryPath();
  if (path.empty()) {
    if (!on) return;
    Fail(0);
  }
  if (!on) {
    // ENOENT means the entry was already gone, which counts as done.
    if (std::remove(ToUtf8(path).c_str()) != 0 && errno != ENOENT) Fail(errno);
    return;
  }
  std::error_code created;
  // The creation error reaches Fail only when the folder is still missing afterwards; its value is
  // 0 when creation reported no error.
  std::filesystem::create_directories(std::filesystem::path(ToUtf8(Folder())), created);
  if (!DirectoryExists(Folder())) Fail(created.value());
  // The entry is written whole each time, which replaces one naming an older program path and also
  // drops a Hidden or disabled switch left in it.
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Kestrine\n"
      "Comment=Jump to the sheets and bookmarked cells of the workbooks open in LibreOffice "
      "Calc\n"
      "Comment[ja]=表計算ソフトで開いているブックのシートやブックマークしたセルへすばやく移動"
      "します\n"
      "Exec=" +
      ExecValue(ToUtf8(programPath)) +
      "\n"
      "Icon=kestrine\n"
      "Terminal=false\n";
  int error = 0;
  // The atomic replace keeps a desktop that reads the folder from ever seeing a half-written
  // entry.
  if (!ReplaceFileAtomically(path, entry, error)) Fail(error);
}

}  // namespace kestrine::platform
