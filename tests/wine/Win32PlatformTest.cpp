// The Windows platform layer: shell folders, case rules, code page, files.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/Exception.h"
#include "platform/Platform.h"
#include "platform/win/CodePage.h"
#include "settings/Config.h"
#include "settings/ShellFolder.h"
#include "support/TestHelpers.h"

using namespace kestrine;
using kestrine::test::TempDir;

namespace {

std::wstring W(const UnicodeString& text) {
  return std::wstring(text.begin(), text.end());
}

bool EndsWith(const UnicodeString& text, std::u16string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Names of the files in a folder.
std::vector<std::filesystem::path> Listing(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  return names;
}

// Another program holding the file open for a while, without delete sharing, as a virus
// scanner or the search indexer does right after the file was written.
class FileHolder {
 public:
  FileHolder(const UnicodeString& file, int milliseconds) {
    static int serial = 0;
    const std::wstring event = L"kestrine-file-held-" + std::to_wstring(GetCurrentProcessId()) +
                               L"-" + std::to_wstring(++serial);
    ready_ = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    UnicodeString exe = platform::ExecutablePath();
    exe = exe.substr(0, exe.find_last_of(u'\\') + 1) + u"kestrine_file_holder.exe";
    std::wstring command =
        L"\"" + W(exe) + L"\" \"" + W(file) + L"\" " + std::to_wstring(milliseconds) + L" " + event;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info_)) {
      CloseHandle(info_.hThread);
      const HANDLE waits[] = {ready_, info_.hProcess};
      holding_ = WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
    }
  }
  ~FileHolder() {
    if (info_.hProcess) {
      if (WaitForSingleObject(info_.hProcess, 15000) != WAIT_OBJECT_0)
        TerminateProcess(info_.hProcess, 9);
      CloseHandle(info_.hProcess);
    }
    CloseHandle(ready_);
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  bool Holding() const { return holding_; }

 private:
  HANDLE ready_;
  PROCESS_INFORMATION info_{};
  bool holding_ = false;
};

}  // namespace

TEST(Win32SpecialFolder, KindOneIsTheRoamingFolderOfTheShell) {
  wchar_t expected[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, expected), S_OK);
  const UnicodeString path = TSpecialFolder::GetPath(TSpecialFolder::kAppData);
  EXPECT_EQ(W(path), expected);
  EXPECT_TRUE(EndsWith(path, u"\\AppData\\Roaming")) << ToUtf8(path);
  EXPECT_TRUE(platform::DirectoryExists(path));
  // Folders that are no file-system folder have no path.
  EXPECT_EQ(platform::GetSpecialFolderPath(CSIDL_DRIVES), u"");
  EXPECT_EQ(platform::GetSpecialFolderPath(0x7777), u"");
  for (const int kind : {-1, 30}) {
    try {
      TSpecialFolder::GetPath(kind);
      ADD_FAILURE() << kind;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"指定されたコードが見つかりません。");
    }
  }
}

TEST(Win32Text, CaseRulesOfTheSystem) {
  const std::pair<std::u16string_view, std::u16string_view> upper[] = {
      {u"bookmark", u"BOOKMARK"},
      {u"\u00e4\u00f6\u00fc\u00e9", u"\u00c4\u00d6\u00dc\u00c9"},
      {u"\u03c3\u03bf\u03c6\u03af\u03b1", u"\u03a3\u039f\u03a6\u038a\u0391"},
      {u"\u0436\u0443\u0440\u043d\u0430\u043b", u"\u0416\u0423\u0420\u041d\u0410\u041b"},
      {u"\uff41\uff5a", u"\uff21\uff3a"},
      {u"\u00df", u"\u00df"},  // one character stays one character
      {u"i", u"I"},            // whatever the user's locale, no Turkish dotted I
      {u"\u65e5\u672c\u8a9e\u8868", u"\u65e5\u672c\u8a9e\u8868"},
      {u"", u""},
  };
  for (const auto& [text, expected] : upper) {
    EXPECT_EQ(platform::UpperCase(text), expected) << ToUtf8(text);
    EXPECT_TRUE(platform::SameText(text, expected)) << ToUtf8(text);
  }
  EXPECT_FALSE(platform::SameText(u"Sheet1", u"Sheet2"));
  EXPECT_FALSE(platform::SameText(u"a", u"a "));
  EXPECT_EQ(platform::PathSeparator(), u'\\');
}

TEST(Win32Text, ExecutableAndErrorTexts) {
  const UnicodeString exe = platform::ExecutablePath();
  EXPECT_TRUE(EndsWith(exe, u"\\kestrine_wine_tests.exe")) << ToUtf8(exe);
  EXPECT_EQ(platform::GetFileState(exe), platform::FileState::File);

  const UnicodeString notFound = platform::SystemErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(notFound.empty());
  EXPECT_NE(notFound.back(), u'\n');
  // A code the system has no text for still gives something to show.
  EXPECT_EQ(platform::SystemErrorText(0x2A2A2A2A), u"0x2A2A2A2A");
}

TEST(Win32Text, WesternCodePageAndWhatItCannotHold) {
  if (GetACP() != 1252) GTEST_SKIP() << "code page " << GetACP();
  const auto codec = platform::MakeSystemAnsiCodec();
  std::string bytes;
  ASSERT_TRUE(codec->Encode(u"Caf\u00e9 \u20ac", bytes));
  EXPECT_EQ(bytes, "Caf\xe9 \x80");
  EXPECT_EQ(codec->Decode(bytes), u"Caf\u00e9 \u20ac");
  // "A" would be the system's best fit for A with macron: that is loss, not a match.
  for (const std::u16string_view lossy : {u"\u0100", u"\u65e5\u672c", u"\U0001F600", u"\xD800"}) {
    EXPECT_FALSE(codec->Encode(lossy, bytes)) << ToUtf8(UnicodeString(lossy));
  }
  EXPECT_TRUE(codec->Encode(u"", bytes));
  EXPECT_EQ(bytes, "");
}

TEST(Win32Files, ReadWholeFileSharesOnlyReading) {
  TempDir dir;
  const UnicodeString file = dir.File("a.ini");
  test::WriteBytes(dir.Path() / "a.ini", std::string("[A]\r\nk=\x00v\r\n", 11));
  std::string bytes;
  int error = 0;
  ASSERT_TRUE(platform::ReadWholeFile(file, bytes, error));
  EXPECT_EQ(bytes, std::string("[A]\r\nk=\x00v\r\n", 11));

  {  // another reader does not stand in the way
    HANDLE reader = CreateFileW(W(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(platform::ReadWholeFile(file, bytes, error));
    CloseHandle(reader);
  }
  {  // a writer does: the file must not change while it is read
    HANDLE writer = CreateFileW(W(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::ReadWholeFile(file, bytes, error));
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
    CloseHandle(writer);
  }
  EXPECT_FALSE(platform::ReadWholeFile(dir.File("missing.ini"), bytes, error));
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(platform::ReadWholeFile(file + u'\0' + u"x", bytes, error));
  EXPECT_EQ(error, ERROR_INVALID_NAME);
}

TEST(Win32Files, ReplaceFileAtomicallyWritesAllOrNothing) {
  TempDir dir;
  const UnicodeString file = dir.File("Kestrine.ini");
  int error = 0;
  ASSERT_TRUE(platform::ReplaceFileAtomically(file, "first", error));
  ASSERT_TRUE(platform::ReplaceFileAtomically(file, std::string("sec\0nd", 6), error));
  EXPECT_EQ(test::ReadBytes(dir.Path() / "Kestrine.ini"), std::string("sec\0nd", 6));
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::filesystem::path>{"Kestrine.ini"});

  // Held open by another program without delete sharing: refused, old content kept.
  HANDLE holder = CreateFileW(W(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::ReplaceFileAtomically(file, "third", error));
  EXPECT_NE(error, 0);
  CloseHandle(holder);
  EXPECT_EQ(test::ReadBytes(dir.Path() / "Kestrine.ini"), std::string("sec\0nd", 6));
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::filesystem::path>{"Kestrine.ini"});

  // Marked read-only by the user: refused, old content kept.
  ASSERT_TRUE(SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_READONLY));
  error = 0;
  EXPECT_FALSE(platform::ReplaceFileAtomically(file, "fourth", error));
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_EQ(test::ReadBytes(dir.Path() / "Kestrine.ini"), std::string("sec\0nd", 6));
  SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_FALSE(platform::ReplaceFileAtomically(dir.File("no\\such\\folder.ini"), "x", error));
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(platform::ReplaceFileAtomically(dir.File("a") + u'\0' + u"b", "x", error));
  EXPECT_EQ(error, ERROR_INVALID_NAME);
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::filesystem::path>{"Kestrine.ini"});

  // Temporary files a crashed run of a process with the same id left behind.
  const std::string stale = "Kestrine.ini." + std::to_string(GetCurrentProcessId()) + "-";
  for (int i = 0; i < 64; ++i)
    test::WriteBytes(dir.Path() / (stale + std::to_string(i) + ".tmp"), "");
  EXPECT_TRUE(platform::ReplaceFileAtomically(file, "fifth", error));
  EXPECT_EQ(test::ReadBytes(dir.Path() / "Kestrine.ini"), "fifth");
  EXPECT_EQ(Listing(dir.Path()).size(), 65u);
}

TEST(Win32Files, FoldersAndFileStates) {
  TempDir dir;
  const UnicodeString deep = dir.File("Quorvane\\Kestrine\\deeper");
  EXPECT_FALSE(platform::DirectoryExists(deep));
  ASSERT_TRUE(platform::ForceDirectories(deep + u"\\"));
  EXPECT_TRUE(platform::DirectoryExists(deep));
  EXPECT_TRUE(platform::ForceDirectories(deep));  // already there
  EXPECT_EQ(platform::GetFileState(deep), platform::FileState::Other);

  test::WriteBytes(dir.Path() / "file", "x");
  EXPECT_EQ(platform::GetFileState(dir.File("file")), platform::FileState::File);
  EXPECT_EQ(platform::GetFileState(dir.File("none")), platform::FileState::Missing);
  EXPECT_FALSE(platform::DirectoryExists(dir.File("file")));
  // A file where a folder should be cannot be made a folder.
  EXPECT_FALSE(platform::ForceDirectories(dir.File("file\\sub")));
  EXPECT_FALSE(platform::ForceDirectories(u""));
}

// A file held for a moment is waited out and the change saved; one held longer ends in the
// error after about two seconds, with the old file whole and no temporary file left.
TEST(Win32Files, SaveWaitsOutAFileHeldForAMomentAndKeepsItWhenHeldLonger) {
  using std::chrono::milliseconds;
  TempDir dir;
  const UnicodeString file = dir.File("Kestrine.ini");
  const auto path = dir.Path() / "Kestrine.ini";
  TConfig config;
  config.Save(file);
  config.UseHotKey = true;
  {
    FileHolder holder(file, 500);
    ASSERT_TRUE(holder.Holding());
    EXPECT_NO_THROW(config.Save(file));
  }
  const std::string saved = test::ReadBytes(path);
  EXPECT_NE(saved.find("UseHotKey=1\r\n"), std::string::npos) << saved;

  config.InTaskTray = true;
  {
    FileHolder holder(file, 5000);
    ASSERT_TRUE(holder.Holding());
    const auto start = std::chrono::steady_clock::now();
    try {
      config.Save(file);
      ADD_FAILURE() << "saved through a held file";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().rfind(u"ファイル \"" + file + u"\" を作成できません。", 0), 0u)
          << ToUtf8(e.Message());
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, milliseconds(1900));
    EXPECT_LT(waited, milliseconds(4500));
    EXPECT_EQ(test::ReadBytes(path), saved);
  }
  EXPECT_EQ(test::ReadBytes(path), saved);
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::filesystem::path>{"Kestrine.ini"});
}

// Windows' option "Unicode UTF-8 for worldwide language support" makes the ANSI code page
// 65001, while every file the program wrote on Japanese Windows is Shift-JIS without a mark.
// Such a file is read as code page 932 and written back as UTF-8 with its mark; a file that
// is valid UTF-8 stays as it was, and other code pages guess nothing.
TEST(Win32CodePage, Utf8SystemReadsAnOldShiftJisFileAndWritesItBackMarked) {
  struct Restore {
    ~Restore() { platform::SetAnsiCodec(nullptr); }
  } restore;
  const auto use = [](unsigned codePage) {
    auto codec = win::MakeCodePageCodec(codePage);
    ASSERT_TRUE(codec) << codePage;
    platform::SetAnsiCodec(std::move(codec));
  };
  // The first bookmark as "name|book|sheet".
  const auto load = [](const UnicodeString& file) {
    TConfig config;
    config.Load(file);
    if (config.Bookmarks.empty()) return std::string("(none)");
    const TBookmarkItem& b = *config.Bookmarks[0];
    return ToUtf8(b.Name + u"|" + b.BookName + u"|" + b.SheetName);
  };
  const struct {
    unsigned written, read;
    const char16_t* book;
    bool markAfterSave;  // once read and saved again under `read`
  } cases[] = {
      {932, 65001, u"日本語の表.xlsx", true},     // Shift-JIS is not valid UTF-8
      {65001, 65001, u"日本語の表.xlsx", false},  // UTF-8 without a mark stays so
      {1252, 1252, u"Caf\u00e9.xlsx", false},     // no guessing where the code page is not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.written) + " -> " + std::to_string(c.read));
    TempDir dir;
    const UnicodeString file = dir.File("Kestrine.ini");
    const auto path = dir.Path() / "Kestrine.ini";
    const std::string expected = "b|" + ToUtf8(c.book) + "|S";
    use(c.written);
    {
      TConfig config;
      config.Bookmarks.push_back(std::make_unique<TBookmarkItem>(u"b", c.book, u"S", 1, 4));
      config.Save(file);
    }
    ASSERT_EQ(test::ReadBytes(path).rfind("[SYSTEM]", 0), 0u) << "written without a mark";

    use(c.read);
    EXPECT_EQ(load(file), expected);
    {  // loaded and saved again, as a start and a close do
      TConfig config;
      config.Load(file);
      config.Save(file);
    }
    const std::string bytes = test::ReadBytes(path);
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF[SYSTEM]", 0) == 0, c.markAfterSave);
    EXPECT_EQ(load(file), expected);
    if (c.markAfterSave) {
      EXPECT_NE(bytes.find(ToUtf8(c.book)), std::string::npos);
      // The mark makes it read the same when the option is switched off again.
      use(932);
      EXPECT_EQ(load(file), expected);
    }
  }
}
