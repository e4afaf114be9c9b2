// One copy per settings file, with the real program: a second start brings the running copy's
// window up, in front, and ends with 0 without opening or changing the file; a copy that was
// killed does not stand in the way of the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestHelpers.h"

namespace kestrine::test {
namespace {

using std::chrono::seconds;

// The program's visible top-level windows with exactly this title, one id a line.
std::string VisibleWindows(const std::string& title) {
  return RunCommand("xdotool search --onlyvisible --name '^" + title + "$'");
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Every open, read or change of one file while it lives.
class FileWatch {
 public:
  explicit FileWatch(const std::filesystem::path& file) : fd_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB);
  }
  ~FileWatch() { close(fd_); }
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;
  size_t Events() const {
    alignas(inotify_event) char buffer[4096];
    size_t events = 0;
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        ++events;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return events;
  }

 private:
  int fd_;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() {
    // A runtime folder of the test's own, private as the login makes it.
    chmod(runtime_.Path().c_str(), 0700);
    std::filesystem::create_directories(Ini().parent_path());
  }

  std::filesystem::path Ini() const {
    return config_.Path() / "Quorvane" / "Kestrine" / "Kestrine.ini";
  }

  ChildProcess Start(const std::string& logName) const {
    ChildProcess::Options options;
    options.environment = {"XDG_CONFIG_HOME=" + config_.Path().string(),
                           "XDG_RUNTIME_DIR=" + runtime_.Path().string(), "QT_QPA_PLATFORM=xcb"};
    options.log = config_.Path() / logName;
    return ChildProcess({KESTRINE_PROGRAM}, options);
  }

  // Up, its first warning box (no spreadsheet here) answered; the main window's id.
  std::string StartFirst(ChildProcess& program) const {
    program = Start("first.log");
    if (!WaitUntil(seconds(20), [] { return !VisibleWindows("Kestrine").empty(); })) return {};
    // Unless an office of this machine answers on the usual pipe.
    if (WaitUntil(seconds(3), [] { return !VisibleWindows("警告").empty(); })) {
      RunCommand("xdotool key Return");
      WaitUntil(seconds(5), [] { return VisibleWindows("警告").empty(); });
    }
    return FirstLine(VisibleWindows("Kestrine"));
  }

  std::string Log(const std::string& name) const { return ReadBytes(config_.Path() / name); }

  TempDir config_;
  TempDir runtime_;
};

TEST_F(SingleInstanceTest, SecondStartBringsTheFirstUpAndEndsWithoutTouchingTheFile) {
  struct Case {
    const char* name;
    bool inTray;  // minimised into the tray, else onto the taskbar
  };
  for (const Case& c : {Case{"hidden in the tray", true}, Case{"minimised", false}}) {
    SCOPED_TRACE(c.name);
    WriteBytes(Ini(), std::string("[STARTUP]\nInTaskTray=") + (c.inTray ? "1" : "0") + "\n");
    ChildProcess first;
    const std::string window = StartFirst(first);
    ASSERT_FALSE(window.empty()) << Log("first.log");
    RunCommand("xdotool windowminimize " + window);
    if (c.inTray) {
      ASSERT_TRUE(WaitUntil(seconds(5), [] { return VisibleWindows("Kestrine").empty(); }));
    } else {
      ASSERT_TRUE(WaitUntil(seconds(5), [&] {
        return RunCommand("xprop -id " + window + " WM_STATE").find("Iconic") != std::string::npos;
      }));
    }
    const std::string before = ReadBytes(Ini());
    const FileWatch watch(Ini());

    ChildProcess second = Start("second.log");
    ASSERT_TRUE(second.WaitForExit(seconds(20))) << "a second copy runs";
    EXPECT_TRUE(WIFEXITED(second.ExitStatus()) && WEXITSTATUS(second.ExitStatus()) == 0)
        << "status " << second.ExitStatus() << "\n"
        << Log("second.log");

    // The first copy's window, back, normal and the active one; no other window came.
    EXPECT_TRUE(WaitUntil(seconds(5),
                          [&] {
                            return VisibleWindows("Kestrine") == window + "\n" &&
                                   RunCommand("xprop -id " + window + " WM_STATE").find("Normal") !=
                                       std::string::npos &&
                                   FirstLine(RunCommand("xdotool getactivewindow")) == window;
                          }))
        << VisibleWindows("Kestrine") << RunCommand("xprop -id " + window + " WM_STATE")
        << RunCommand("xdotool getactivewindow");
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(watch.Events(), 0u) << "the settings file was opened or changed";
    EXPECT_EQ(ReadBytes(Ini()), before);

    // The first copy still owns the file: closing it writes as ever.
    first.Signal(SIGTERM);
    ASSERT_TRUE(first.WaitForExit(seconds(10)));
    EXPECT_NE(ReadBytes(Ini()).find("[SYSTEM]"), std::string::npos);
  }
}

TEST_F(SingleInstanceTest, AKilledCopyDoesNotBlockTheNextStart) {
  ChildProcess first;
  ASSERT_FALSE(StartFirst(first).empty()) << Log("first.log");
  first.Kill();
  ASSERT_TRUE(WaitUntil(seconds(5), [] { return VisibleWindows("Kestrine").empty(); }));

  ChildProcess next = Start("next.log");
  ASSERT_TRUE(WaitUntil(seconds(20), [] { return !VisibleWindows("Kestrine").empty(); }))
      << Log("next.log");
  EXPECT_TRUE(next.Running());
  // And it guards in its turn: one more start ends at once.
  ChildProcess third = Start("third.log");
  ASSERT_TRUE(third.WaitForExit(seconds(20))) << "a third copy runs";
  EXPECT_TRUE(WIFEXITED(third.ExitStatus()) && WEXITSTATUS(third.ExitStatus()) == 0)
      << Log("third.log");
  next.Signal(SIGTERM);
  EXPECT_TRUE(next.WaitForExit(seconds(10)));
}

}  // namespace
}  // namespace kestrine::test
