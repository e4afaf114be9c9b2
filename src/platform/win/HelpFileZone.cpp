/*
 * Decides whether HTML Help would refuse a help file. ReadHelpFileFacts gathers the bytes of the
 * file's Zone.Identifier stream and whether its drive is a mapped network drive;
 * DecideHelpFileBlock judges those facts with the path's form and touches no system state itself.
 * ZoneIdOf parses the stream's INI-style text, accepting UTF-16 with a byte order mark or a UTF-8
 * mark. The zone is checked before the path, so a downloaded file on a share reports InternetZone.
 */
#include "platform/win/HelpFileZone.h"

#include <windows.h>

#include <cctype>
#include <charconv>

#include "platform/win/WinText.h"

namespace kestrine::win {

namespace {

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// A case-insensitive comparison for section and key names; each char is cast to unsigned char
// because a negative value is not a valid argument to std::tolower.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The stream is written as ANSI text, but some tools write UTF-16 with a byte order mark;
// its keys and numbers are ASCII either way.
std::string AsAscii(std::string_view stream) {
  // UTF-16LE: an ASCII character is its byte followed by a zero, any other pair becomes '?', and
  // an odd trailing byte is dropped. Example: FF FE 5A 00 6F 00 gives "Zo".
  if (stream.size() >= 2 && static_cast<unsigned char>(stream[0]) == 0xFF &&
      static_cast<unsigned char>(stream[1]) == 0xFE) {
    std::string narrow;
    for (size_t i = 2; i + 1 < stream.size(); i += 2) {
      narrow += stream[i + 1] == 0 ? stream[i] : '?';
    }
    return narrow;
  }
  if (stream.substr(0, 3) == "\xEF\xBB\xBF") stream.remove_prefix(3);
  return std::string(stream);
}

bool StartsWith(const UnicodeString& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() &&
         std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

// Lets the prefix tests treat forward and back slashes alike.
UnicodeString Slashes(UnicodeString path) {
  for (auto& c : path) {
    if (c == u'/') c = u'\\';
  }
  return path;
}

}  // namespace

// The first ZoneId key in a [ZoneTransfer] section decides, even when its value is not a number;
// lines starting with ';' are comments. Example: "ZoneId = 3" gives 3, while "ZoneId=3x" gives -1
// because parsing stops before the end.
int ZoneIdOf(std::string_view stream) {
  const std::string text = AsAscii(stream);
  std::string_view rest(text);
  bool inSection = false;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      inSection = SameAscii(line, "[ZoneTransfer]");
      continue;
    }
    const size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos ||
        !SameAscii(Trim(line.substr(0, equals)), "ZoneId"))
      continue;
    const std::string_view value = Trim(line.substr(equals + 1));
    int zone = -1;
    const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), zone);
    return error == std::errc() && last == value.data() + value.size() ? zone : -1;
  }
  return -1;
}

HelpFileBlock DecideHelpFileBlock(const UnicodeString& path, const HelpFileFacts& facts) {
  if (facts.zoneIdentifier) {
    const int zone = ZoneIdOf(*facts.zoneIdentifier);
    if (zone == 3 || zone == 4) return HelpFileBlock::InternetZone;
  }
  const UnicodeString p = Slashes(path);
  // \\?\ and \\.\ name local devices and drives, except \\?\UNC\server\share.
  if (StartsWith(p, u"\\\\?\\UNC\\")) return HelpFileBlock::NetworkPath;
  // Example: \\server\share\h.chm is a network path; \\?\C:\h.chm and \\.\C:\h.chm are not.
  if (StartsWith(p, u"\\\\") && !StartsWith(p, u"\\\\?\\") && !StartsWith(p, u"\\\\.\\"))
    return HelpFileBlock::NetworkPath;
  // A drive letter mapped to a share looks local in the path, so only the drive-type fact catches
  // it.
  if (facts.remoteDrive) return HelpFileBlock::NetworkPath;
  return HelpFileBlock::None;
}

HelpFileFacts ReadHelpFileFacts(const UnicodeString& path) {
  HelpFileFacts facts;
  // An invalid name leaves the facts empty, which counts as no mark on a local drive.
  if (!IsValidName(path)) return facts;
  // The ":Zone.Identifier" suffix opens the file's alternate data stream. When the file has none,
  // the open fails and zoneIdentifier stays empty.
  const UnicodeString stream = path + u":Zone.Identifier";
  Handle file(CreateFileW(Wide(stream), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) {
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // The stream is a few lines; a larger one is not a zone mark.
    while (bytes.size() < 65536 && ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
      bytes.append(buffer, read);
    }
    facts.zoneIdentifier = std::move(bytes);
  }
  // The drive of X:\... or \\?\X:\...
  UnicodeString p = Slashes(path);
  if (StartsWith(p, u"\\\\?\\")) p.erase(0, 4);
  if (p.size() >= 2 && p[1] == u':') {
    const UnicodeString root = p.substr(0, 2) + u"\\";
    facts.remoteDrive = GetDriveTypeW(Wide(root)) == DRIVE_REMOTE;
  }
  return facts;
}

}  // namespace kestrine::win
