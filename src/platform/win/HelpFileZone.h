#pragma once
// Whether HTML Help would show the help file's pages blank: it refuses pages of a file marked
// as coming from the internet and of a file on a network path, and says nothing about why.
#include <optional>
#include <string>
#include <string_view>

#include "base/UnicodeString.h"

namespace kestrine::win {

enum class HelpFileBlock { None, InternetZone, NetworkPath };

// What the decision needs beyond the path. Read from the system by ReadHelpFileFacts; a test
// passes its own, since Wine has no alternate data streams.
struct HelpFileFacts {
  // The bytes of the file's Zone.Identifier stream; nothing when it has none.
  std::optional<std::string> zoneIdentifier;
  // The path's drive letter is a mapped network drive.
  bool remoteDrive = false;
};

// The ZoneId of a Zone.Identifier stream's [ZoneTransfer] section, or -1 when it names none.
int ZoneIdOf(std::string_view stream);

// Zone 3 (internet) or 4 (restricted sites) blocks; so does a UNC path or a network drive.
HelpFileBlock DecideHelpFileBlock(const UnicodeString& path, const HelpFileFacts& facts);

HelpFileFacts ReadHelpFileFacts(const UnicodeString& path);

inline HelpFileBlock CheckHelpFile(const UnicodeString& path) {
  return DecideHelpFileBlock(path, ReadHelpFileFacts(path));
}

}  // namespace kestrine::win
