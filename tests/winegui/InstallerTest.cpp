// The Windows installer under Wine, as a user's machine meets it: a silent install, the
// installed program, an upgrade over an older build while that one runs, and the uninstall.
// The test process serves the automation model as the running "Excel.Application", so the
// program starts without its warning box (a modal box would rightly keep it from closing).
// Wine cannot show what Windows adds: SmartScreen, the zone mark a download carries, and
// "Apps & features" reading the uninstall entry; the entry's values are checked instead.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DispatchServer.h"
#include "WinTestSupport.h"
#include "bookmarks/BookmarkItem.h"
#include "settings/Config.h"

using namespace kestrine::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrine";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

fs::path KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  fs::path result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

fs::path InstallDir() {
  return KnownFolder(FOLDERID_LocalAppData) / L"Programs" / L"Kestrine";
}
fs::path Shortcut() {
  return KnownFolder(FOLDERID_Programs) / L"Kestrine.lnk";
}

std::optional<std::wstring> RegText(const wchar_t* key, const wchar_t* value) {
  wchar_t data[1024] = {};
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(data);
}

bool Serve(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return PumpUntil([&](const MSG*) { return done(); }, timeout);
}

// A process of its own; ended by the test only if it is still running at the end.
class Process {
 public:
  explicit Process(std::wstring command) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info_) != FALSE;
    if (started_) CloseHandle(info_.hThread);
  }
  ~Process() {
    if (!started_) return;
    if (Running()) TerminateProcess(info_.hProcess, 9);
    CloseHandle(info_.hProcess);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return started_; }
  bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
  // The exit code once it ended within the time, serving COM calls meanwhile; else nothing.
  std::optional<DWORD> Wait(std::chrono::milliseconds timeout = 60s) const {
    if (!Serve([&] { return !Running(); }, timeout)) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }
  DWORD Id() const { return info_.dwProcessId; }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

// A visible top-level window titled "Kestrine" of a Qt program; its process in `pid`.
HWND KestrineWindow(DWORD* pid = nullptr) {
  struct Search {
    HWND found = nullptr;
    DWORD pid = 0;
  } search;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        wchar_t title[64] = {}, name[64] = {};
        GetWindowTextW(window, title, 64);
        GetClassNameW(window, name, 64);
        if (!IsWindowVisible(window) || std::wstring(title) != L"Kestrine" ||
            std::wstring(name).rfind(L"Qt", 0) != 0)
          return TRUE;
        auto* s = reinterpret_cast<Search*>(param);
        s->found = window;
        GetWindowThreadProcessId(window, &s->pid);
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (pid) *pid = search.pid;
  return search.found;
}

std::wstring Quoted(const fs::path& path) {
  return L"\"" + path.wstring() + L"\"";
}

bool HasBookmark(const std::u16string& name) {
  TConfig config;
  config.Load(TConfig::GetFileName());
  for (const auto& b : config.Bookmarks) {
    if (b->Name == name) return true;
  }
  return false;
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(apartment.Result()));
    // What an earlier, failed run may have left.
    if (fs::exists(InstallDir() / L"uninstall.exe")) Uninstall();
    std::error_code ignored;
    fs::remove(IniPath(), ignored);

    server.AddBook("売上.xlsx", {"表1", "集計"});
    std::string why;
    ASSERT_TRUE(RegisterTestProgId(why)) << why;
    IDispatch* dispatch = MakeDispatch(ApplicationOf(server), std::make_shared<DispatchLog>());
    running = std::make_unique<RunningObject>(dispatch);
    dispatch->Release();
    ASSERT_TRUE(running->Registered());
  }

  static fs::path IniPath() {
    const UnicodeString name = TConfig::GetFileName();
    return fs::path(std::wstring(name.begin(), name.end()));
  }

  // The uninstaller copies itself away and starts the copy: done when the entry is gone.
  static bool Uninstall() {
    Process uninstaller(Quoted(InstallDir() / L"uninstall.exe") + L" /S");
    if (!uninstaller.Started() || uninstaller.Wait() != 0u) return false;
    return Serve(
        [] {
          return !RegText(kUninstallKey, L"DisplayName") &&
                 !fs::exists(InstallDir() / L"kestrine.exe");
        },
        60s);
  }

  ComApartment apartment;
  AutomationServer server;
  std::unique_ptr<RunningObject> running;
};

TEST_F(InstallerTest, InstallRunUpgradeWhileRunningUninstall) {
  const fs::path exe = InstallDir() / L"kestrine.exe";

  // A silent install of the older build, start at login on.
  {
    Process setup(std::wstring(L"\"") + KESTRINE_TEST_OLD_INSTALLER + L"\" /S /LOGIN=1");
    ASSERT_TRUE(setup.Started());
    ASSERT_EQ(setup.Wait(), 0u);
  }
  EXPECT_TRUE(fs::exists(exe));
  EXPECT_TRUE(fs::exists(InstallDir() / L"README.txt"));
  // The help when the build made one.
  EXPECT_EQ(fs::exists(InstallDir() / L"kestrine.CHM"),
            fs::exists(fs::path(KESTRINE_TEST_STAGE) / L"kestrine.CHM"));
  EXPECT_TRUE(fs::exists(InstallDir() / L"uninstall.exe"));
  EXPECT_TRUE(fs::exists(Shortcut())) << Shortcut();
  EXPECT_EQ(RegText(kUninstallKey, L"DisplayName"), L"Kestrine");
  EXPECT_EQ(RegText(kUninstallKey, L"DisplayVersion"), L"0.0.1.0");
  EXPECT_EQ(RegText(kUninstallKey, L"UninstallString"), Quoted(InstallDir() / L"uninstall.exe"));
  EXPECT_EQ(RegText(kRunKey, L"Kestrine"), Quoted(exe));

  // The user's settings, and the installed program running with its window up.
  {
    TConfig config;
    config.Bookmarks.push_back(
        std::make_unique<TBookmarkItem>(u"残す", u"売上.xlsx", u"表1", 2, 5));
    config.Save(TConfig::GetFileName());
  }
  Process program(Quoted(exe));
  ASSERT_TRUE(program.Started());
  DWORD pid = 0;
  ASSERT_TRUE(Serve([&] { return KestrineWindow(&pid) && pid == program.Id(); }, 30s))
      << "the installed program showed no window";
  Serve([] { return false; }, 2s);  // its first idle pass and reload

  // The upgrade closes it through its window, so it saves, and starts it again.
  {
    Process setup(std::wstring(L"\"") + KESTRINE_TEST_INSTALLER + L"\" /S");
    ASSERT_TRUE(setup.Started());
    ASSERT_EQ(setup.Wait(), 0u);
  }
  EXPECT_EQ(program.Wait(5s), 0u) << "the running copy was not closed";
  EXPECT_TRUE(HasBookmark(u"残す"));
  EXPECT_EQ(RegText(kUninstallKey, L"DisplayVersion"), KESTRINE_TEST_VERSION);
  EXPECT_EQ(RegText(kRunKey, L"Kestrine"), Quoted(exe)) << "the upgrade dropped start at login";
  DWORD restarted = 0;
  EXPECT_TRUE(Serve([&] { return KestrineWindow(&restarted) && restarted != program.Id(); }, 30s))
      << "the closed copy was not started again";

  // The uninstall closes that copy too, removes what the install made and leaves the settings.
  ASSERT_TRUE(Uninstall());
  EXPECT_FALSE(Serve([] { return KestrineWindow() != nullptr; }, 1s)) << "still running";
  EXPECT_FALSE(fs::exists(InstallDir()));
  EXPECT_FALSE(fs::exists(Shortcut()));
  EXPECT_FALSE(RegText(kUninstallKey, L"DisplayName"));
  EXPECT_FALSE(RegText(kRunKey, L"Kestrine"));
  EXPECT_TRUE(fs::exists(IniPath()));
  EXPECT_TRUE(HasBookmark(u"残す"));
}

// Without /LOGIN a fresh install turns start at login on, and /LOGIN=0 on an upgrade takes
// it away again; the uninstall leaves a value that points elsewhere alone.
TEST_F(InstallerTest, StartAtLoginOption) {
  const fs::path exe = InstallDir() / L"kestrine.exe";
  {
    Process setup(std::wstring(L"\"") + KESTRINE_TEST_INSTALLER + L"\" /S");
    ASSERT_EQ(setup.Wait(), 0u);
  }
  EXPECT_EQ(RegText(kRunKey, L"Kestrine"), Quoted(exe));
  {
    Process setup(std::wstring(L"\"") + KESTRINE_TEST_INSTALLER + L"\" /S /LOGIN=0");
    ASSERT_EQ(setup.Wait(), 0u);
  }
  EXPECT_FALSE(RegText(kRunKey, L"Kestrine"));
  {
    // No option on an upgrade: it stays off.
    Process setup(std::wstring(L"\"") + KESTRINE_TEST_INSTALLER + L"\" /S");
    ASSERT_EQ(setup.Wait(), 0u);
  }
  EXPECT_FALSE(RegText(kRunKey, L"Kestrine"));
  EXPECT_FALSE(KestrineWindow()) << "a silent install without /START started the program";

  const std::wstring elsewhere = L"\"C:\\Other\\kestrine.exe\"";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Kestrine", REG_SZ, elsewhere.c_str(),
                            static_cast<DWORD>((elsewhere.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  ASSERT_TRUE(Uninstall());
  EXPECT_EQ(RegText(kRunKey, L"Kestrine"), elsewhere);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Kestrine");
}

}  // namespace
