// Whether the help would open blank: the zone mark of a downloaded file and network paths.
// Wine has no alternate data streams, so the stream's text is given to the decision directly;
// on Wine only the reading of a file without a stream is real.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/win/HelpFileZone.h"
#include "support/TestHelpers.h"

using kestrine::win::DecideHelpFileBlock;
using kestrine::win::HelpFileBlock;
using kestrine::win::HelpFileFacts;

namespace {

// With the byte order mark, as some tools write the stream.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

struct Case {
  const char* name;
  const char16_t* path;
  std::optional<std::string> stream;
  bool remoteDrive;
  HelpFileBlock expected;
};

const Case kCases[] = {
    {"no stream", u"C:\\Tools\\Kestrine\\kestrine.CHM", std::nullopt, false, HelpFileBlock::None},
    {"internet", u"C:\\Tools\\kestrine.CHM",
     "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://example.com/\r\n", false,
     HelpFileBlock::InternetZone},
    {"restricted sites", u"C:\\Tools\\kestrine.CHM", "[ZoneTransfer]\r\nZoneId=4\r\n", false,
     HelpFileBlock::InternetZone},
    {"local machine", u"C:\\Tools\\kestrine.CHM", "[ZoneTransfer]\r\nZoneId=0\r\n", false,
     HelpFileBlock::None},
    {"intranet", u"C:\\Tools\\kestrine.CHM", "[ZoneTransfer]\r\nZoneId=1\r\n", false,
     HelpFileBlock::None},
    {"trusted sites", u"C:\\Tools\\kestrine.CHM", "[ZoneTransfer]\r\nZoneId=2\r\n", false,
     HelpFileBlock::None},
    {"spacing, case, LF only, after another section", u"C:\\Tools\\kestrine.CHM",
     "[Other]\nZoneId=0\n[zonetransfer]\n  zoneid = 3 \n", false, HelpFileBlock::InternetZone},
    {"key outside the section", u"C:\\Tools\\kestrine.CHM", "ZoneId=3\r\n[ZoneTransfer]\r\n", false,
     HelpFileBlock::None},
    {"byte order mark", u"C:\\Tools\\kestrine.CHM", "\xEF\xBB\xBF[ZoneTransfer]\r\nZoneId=3\r\n",
     false, HelpFileBlock::InternetZone},
    {"UTF-16", u"C:\\Tools\\kestrine.CHM", Utf16Le(u"[ZoneTransfer]\r\nZoneId=3\r\n"), false,
     HelpFileBlock::InternetZone},
    {"not a number", u"C:\\Tools\\kestrine.CHM", "[ZoneTransfer]\r\nZoneId=3x\r\n", false,
     HelpFileBlock::None},
    {"empty stream", u"C:\\Tools\\kestrine.CHM", "", false, HelpFileBlock::None},
    {"UNC path", u"\\\\server\\share\\Kestrine\\kestrine.CHM", std::nullopt, false,
     HelpFileBlock::NetworkPath},
    {"UNC with slashes", u"//server/share/kestrine.CHM", std::nullopt, false,
     HelpFileBlock::NetworkPath},
    {"long UNC", u"\\\\?\\UNC\\server\\share\\kestrine.CHM", std::nullopt, false,
     HelpFileBlock::NetworkPath},
    {"long local path", u"\\\\?\\C:\\Tools\\kestrine.CHM", std::nullopt, false,
     HelpFileBlock::None},
    {"mapped network drive", u"N:\\Tools\\kestrine.CHM", std::nullopt, true,
     HelpFileBlock::NetworkPath},
    {"marked and on the network: the mark first", u"\\\\server\\share\\kestrine.CHM",
     "[ZoneTransfer]\r\nZoneId=3\r\n", false, HelpFileBlock::InternetZone},
};

TEST(Win32HelpFileZone, DecisionTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecideHelpFileBlock(c.path, HelpFileFacts{c.stream, c.remoteDrive}), c.expected);
  }
}

// A local file written here has no stream and lies on a local drive: the viewer may open.
TEST(Win32HelpFileZone, LocalFileWithoutStreamIsNotBlocked) {
  kestrine::test::TempDir dir;
  const UnicodeString path = dir.File("kestrine.CHM");
  kestrine::test::WriteBytes(dir.Path() / "kestrine.CHM", "ITSF");
  const HelpFileFacts facts = kestrine::win::ReadHelpFileFacts(path);
  EXPECT_FALSE(facts.zoneIdentifier.has_value());
  EXPECT_FALSE(facts.remoteDrive);
  EXPECT_EQ(kestrine::win::CheckHelpFile(path), HelpFileBlock::None);
}

}  // namespace
