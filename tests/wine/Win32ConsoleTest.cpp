// The answer to the command line of a windowed program: to a redirected stream, to the
// console of the program that started it, else in a message box. Run through a probe that
// is a windowed program as kestrine.exe is.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "WinTestSupport.h"
#include "platform/Platform.h"
#include "platform/win/Win32Console.h"
#include "platform/win/WinText.h"
#include "support/TestHelpers.h"

using namespace kestrine;
using kestrine::test::TempDir;

namespace {

constexpr DWORD kStream = 10, kConsole = 11, kBox = 12;

std::wstring ProbePath() {
  UnicodeString exe = platform::ExecutablePath();
  exe = exe.substr(0, exe.find_last_of(u'\\') + 1) + u"kestrine_console_probe.exe";
  return std::wstring(exe.begin(), exe.end());
}

class Probe {
 public:
  // `output`: the probe's standard output and error. Without, it has neither handles nor a
  // console, as a windowed program has on Windows (Wine would hand on this process's).
  Probe(bool error, const std::wstring& text, HANDLE output = nullptr) {
    std::wstring command =
        L"\"" + ProbePath() + L"\" " + (error ? L"1" : L"0") + L" \"" + text + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, output != nullptr,
                              DETACHED_PROCESS, nullptr, nullptr, &startup, &info_) != FALSE;
    if (started_) CloseHandle(info_.hThread);
  }
  ~Probe() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 9);
    CloseHandle(info_.hProcess);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  bool Started() const { return started_; }
  DWORD ProcessId() const { return info_.dwProcessId; }
  // The exit code, or STILL_ACTIVE when it did not end in time.
  DWORD Wait(DWORD milliseconds = 20000) const {
    WaitForSingleObject(info_.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

// The probe's top-level window with this title, waited for.
HWND WaitForWindowOf(DWORD pid, const std::wstring& title) {
  struct Search {
    DWORD pid;
    const std::wstring* title;
    HWND found;
  } search{pid, &title, nullptr};
  test::PumpUntil(
      [&](const MSG*) {
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
              auto* s = reinterpret_cast<Search*>(param);
              DWORD owner = 0;
              GetWindowThreadProcessId(window, &owner);
              wchar_t text[64] = {};
              GetWindowTextW(window, text, 64);
              if (owner != s->pid || *s->title != text || !IsWindowVisible(window)) return TRUE;
              s->found = window;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      std::chrono::seconds(15));
  return search.found;
}

// This process's console for the scope, or none; the standard handles come back after it.
class ScopedConsole {
 public:
  explicit ScopedConsole(bool present) {
    for (int i = 0; i < 3; ++i) saved_[i] = GetStdHandle(kStd[i]);
    FreeConsole();
    if (present) allocated_ = AllocConsole() != FALSE;
  }
  ~ScopedConsole() {
    FreeConsole();
    for (int i = 0; i < 3; ++i) SetStdHandle(kStd[i], saved_[i]);
  }
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;
  bool Allocated() const { return allocated_; }

  // Everything on the console's screen, its lines joined by line feeds.
  static std::wstring Screen() {
    win::Handle out(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!out.get() || !GetConsoleScreenBufferInfo(out.get(), &info)) return L"(no console)";
    std::wstring screen;
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
      std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(out.get(), line.data(), static_cast<DWORD>(line.size()), {0, y},
                                  &read);
      line.resize(read);
      while (!line.empty() && line.back() == L' ') line.pop_back();
      screen += line + L"\n";
    }
    while (screen.size() > 1 && screen.ends_with(L"\n\n")) screen.pop_back();
    return screen;
  }

 private:
  static constexpr DWORD kStd[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE saved_[3] = {};
  bool allocated_ = false;
};

std::string Narrow(const std::wstring& text) {
  return ToUtf8(UnicodeString(text.begin(), text.end()));
}

}  // namespace

// kestrine.exe --version > version.txt: the text in the file, in the ANSI code page.
TEST(Win32Console, RedirectedOutputGetsTheText) {
  TempDir dir;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::wstring name = (dir.Path() / "out.txt").wstring();
  win::Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file.get());
  Probe probe(false, L"Kestrine 1.2.3.4", file.get());
  ASSERT_TRUE(probe.Started());
  EXPECT_EQ(probe.Wait(), kStream);
  file.reset();
  EXPECT_EQ(test::ReadBytes(dir.Path() / "out.txt"), "Kestrine 1.2.3.4\r\n");
}

// Started from a console (cmd.exe): the windowed program borrows that console.
TEST(Win32Console, ConsoleOfTheStartingProgramGetsTheText) {
  ScopedConsole console(true);
  ASSERT_TRUE(console.Allocated());
  const std::wstring text = L"kestrine.exe: 不明なオプション「-x」です。";
  Probe probe(true, text);
  ASSERT_TRUE(probe.Started());
  EXPECT_EQ(probe.Wait(), kConsole);
  const std::wstring screen = ScopedConsole::Screen();
  EXPECT_NE(screen.find(text), std::wstring::npos) << Narrow(screen);
  EXPECT_EQ(FindWindowW(nullptr, L"警告"), nullptr);
}

// Started from a shortcut or Explorer, with no console anywhere: a refused option is a
// warning box, and --version an information box, so the answer is never lost.
TEST(Win32Console, WithoutAConsoleTheTextIsAMessageBox) {
  ScopedConsole none(false);
  const struct {
    bool error;
    const wchar_t* text;
    const wchar_t* caption;
  } cases[] = {
      {true, L"kestrine.exe: 不明なオプション「-x」です。", L"警告"},
      {false, L"Kestrine 1.2.3.4", L"Kestrine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.caption));
    Probe probe(c.error, c.text);
    ASSERT_TRUE(probe.Started());
    const HWND box = WaitForWindowOf(probe.ProcessId(), c.caption);
    ASSERT_TRUE(box);
    wchar_t shown[256] = {};
    GetDlgItemTextW(box, 0xFFFF, shown, 256);  // the message box's text
    EXPECT_EQ(std::wstring(shown), c.text);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(probe.Wait(), kBox);
  }
}
