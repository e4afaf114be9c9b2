// Start at login on a POSIX desktop: the XDG autostart entry in the private config folder,
// read back as a desktop reads it and checked with desktop-file-validate.
#include "platform/StartAtLogin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Exception.h"
#include "support/ChildProcess.h"
#include "support/TestHelpers.h"

namespace kestrine::test {
namespace {

std::filesystem::path EntryFile(const ScopedConfigHome& home) {
  return home.Path() / "autostart" / "com.quorvane.Kestrine.desktop";
}

// The Exec line of an entry taken apart as the desktop entry rules say: first the escapes of
// a string value, then one argument, quoted or not, with "%%" for "%".
std::string ExecProgram(const std::string& entry) {
  const size_t at = entry.find("\nExec=");
  if (at == std::string::npos) return "<no Exec>";
  const std::string raw = entry.substr(at + 6, entry.find('\n', at + 6) - (at + 6));
  std::string value;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      value += raw[i];
      continue;
    }
    const char next = raw[++i];
    value += next == 's'   ? ' '
             : next == 'n' ? '\n'
             : next == 't' ? '\t'
             : next == 'r' ? '\r'
                           : next;
  }
  std::string program;
  const bool quoted = !value.empty() && value[0] == '"';
  for (size_t i = quoted ? 1 : 0; i < value.size(); ++i) {
    if (quoted && value[i] == '"') return i + 1 == value.size() ? program : "<text after quote>";
    if (quoted && value[i] == '\\' && i + 1 < value.size()) {
      program += value[++i];
    } else if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%') {
      program += value[i++];
    } else if (!quoted && value[i] == ' ') {
      return "<two arguments>";
    } else {
      program += value[i];
    }
  }
  return quoted ? "<unclosed quote>" : program;
}

std::string Validate(const std::filesystem::path& file) {
  return RunCommand("desktop-file-validate '" + file.string() + "' 2>&1 && echo VALID");
}

TEST(StartAtLoginTest, EntryNamesTheProgramWhereverItLiesAndPassesValidation) {
  ScopedConfigHome home;
  EXPECT_FALSE(platform::IsStartAtLogin());
  const char* programs[] = {
      "/usr/bin/kestrine",
      "/opt/My Apps/kestrine",
      "/home/user/ダウンロード/kestrine",
      "/tmp/100%/a\"b'c$HOME`x`\\d;e&f/kestrine",
  };
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    platform::SetStartAtLogin(true, FromUtf8(program));
    EXPECT_TRUE(platform::IsStartAtLogin());
    const std::string entry = ReadBytes(EntryFile(home));
    EXPECT_EQ(ExecProgram(entry), program) << entry;
    EXPECT_NE(Validate(EntryFile(home)).find("VALID"), std::string::npos)
        << Validate(EntryFile(home)) << entry;
  }
  // Each write replaced the entry as a whole: no second entry, no temporary file.
  size_t files = 0;
  for ([[maybe_unused]] const auto& file :
       std::filesystem::directory_iterator(home.Path() / "autostart"))
    ++files;
  EXPECT_EQ(files, 1u);

  platform::SetStartAtLogin(false, u"/usr/bin/kestrine");
  EXPECT_FALSE(std::filesystem::exists(EntryFile(home)));
  EXPECT_FALSE(platform::IsStartAtLogin());
  EXPECT_NO_THROW(platform::SetStartAtLogin(false, u"/usr/bin/kestrine")) << "none is fine";
}

TEST(StartAtLoginTest, AnEntryTheDesktopSkipsIsOff) {
  const char* entries[] = {
      "[Desktop Entry]\nType=Application\nName=Kestrine\nExec=kestrine\nHidden=true\n",
      "[Desktop Entry]\nType=Application\nName=Kestrine\nExec=kestrine\n"
      "X-GNOME-Autostart-enabled = false\n",
  };
  for (const char* text : entries) {
    SCOPED_TRACE(text);
    ScopedConfigHome home;
    std::filesystem::create_directories(EntryFile(home).parent_path());
    WriteBytes(EntryFile(home), text);
    EXPECT_FALSE(platform::IsStartAtLogin());
    // Ticked again, the entry is the program's own once more.
    platform::SetStartAtLogin(true, u"/usr/bin/kestrine");
    EXPECT_TRUE(platform::IsStartAtLogin());
  }
}

TEST(StartAtLoginTest, AFolderThatCannotBeMadeIsReported) {
  ScopedConfigHome home;
  // A file where the folder belongs: refused even for root, who may write anywhere else.
  WriteBytes(home.Path() / "autostart", "");
  try {
    platform::SetStartAtLogin(true, u"/usr/bin/kestrine");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(ToUtf8(e.Message()).rfind("ログイン時の起動の設定を変更できませんでした。", 0), 0u)
        << ToUtf8(e.Message());
  }
  EXPECT_FALSE(platform::IsStartAtLogin());
}

}  // namespace
}  // namespace kestrine::test
