// The real program ended by the system (SIGTERM, as at log-out or shut-down) writes its file
// as its close button does, also with a warning box open or while it waits in the tray.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <string>

#include "GuiFixture.h"
#include "support/ChildProcess.h"
#include "support/TestHelpers.h"

namespace kestrine::test {
namespace {

using std::chrono::seconds;

bool WindowShown(const std::string& title) {
  return !RunCommand("xdotool search --onlyvisible --name '^" + title + "$'").empty();
}

TEST(ProgramEndTest, TerminationWritesTheFileAsClosingDoes) {
  struct Case {
    const char* name;
    bool inTray;
  };
  for (const Case& c : {Case{"window shown", false}, Case{"hidden in the tray", true}}) {
    SCOPED_TRACE(c.name);
    TempDir config;
    const auto ini = config.Path() / "Quorvane" / "Kestrine" / "Kestrine.ini";
    std::filesystem::create_directories(ini.parent_path());
    // A file written by hand: only a full save writes the other keys.
    WriteBytes(ini, std::string("[STARTUP]\nInTaskTray=") + (c.inTray ? "1" : "0") + "\n");
    ChildProcess::Options options;
    options.environment = {"XDG_CONFIG_HOME=" + config.Path().string(), "QT_QPA_PLATFORM=xcb"};
    options.log = config.Path() / "kestrine.log";
    ChildProcess program({KESTRINE_PROGRAM}, options);
    ASSERT_TRUE(WaitUntil(seconds(20), [] { return WindowShown("Kestrine"); }))
        << ReadBytes(options.log);
    // Without a spreadsheet the first idle pass opens its warning box, unless an office of
    // this machine answers on the usual pipe.
    WaitUntil(seconds(3), [] { return WindowShown("警告"); });
    if (c.inTray) {
      // The box answered first: minimising waits for it otherwise.
      RunCommand("xdotool key Return");
      ASSERT_TRUE(WaitUntil(seconds(5), [] { return !WindowShown("警告"); }));
      RunCommand("xdotool search --onlyvisible --name '^Kestrine$' windowminimize");
      ASSERT_TRUE(WaitUntil(seconds(5), [] { return !WindowShown("Kestrine"); }));
    }

    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForExit(seconds(10)));
    EXPECT_TRUE(WIFEXITED(program.ExitStatus()) && WEXITSTATUS(program.ExitStatus()) == 0)
        << "status " << program.ExitStatus();
    const std::string written = ReadBytes(ini);
    EXPECT_NE(written.find("[SYSTEM]"), std::string::npos) << written;
    EXPECT_NE(written.find("ShowStayOnTop=0"), std::string::npos) << written;
    EXPECT_NE(written.find(std::string("InTaskTray=") + (c.inTray ? "1" : "0")), std::string::npos)
        << written;
  }
}

// Started with SIGHUP and SIGINT ignored (nohup, a background job of a script): a hang-up of
// the terminal leaves the program running; SIGTERM still closes it as its close button does.
TEST(ProgramEndTest, SignalsIgnoredAtStartStayIgnored) {
  TempDir config;
  const auto ini = config.Path() / "Quorvane" / "Kestrine" / "Kestrine.ini";
  ChildProcess::Options options;
  options.environment = {"XDG_CONFIG_HOME=" + config.Path().string(), "QT_QPA_PLATFORM=xcb"};
  options.log = config.Path() / "kestrine.log";
  // The shell ignores them, and exec keeps that for the program.
  ChildProcess program({"/bin/sh", "-c", "trap '' HUP INT; exec \"$0\"", KESTRINE_PROGRAM},
                       options);
  ASSERT_TRUE(WaitUntil(seconds(20), [] { return WindowShown("Kestrine"); }))
      << ReadBytes(options.log);
  for (int signal : {SIGHUP, SIGINT}) {
    program.Signal(signal);
    EXPECT_FALSE(program.WaitForExit(seconds(2))) << "ended by signal " << signal;
    if (!program.Running()) return;
  }
  EXPECT_FALSE(std::filesystem::exists(ini));

  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForExit(seconds(10)));
  EXPECT_TRUE(WIFEXITED(program.ExitStatus()) && WEXITSTATUS(program.ExitStatus()) == 0)
      << "status " << program.ExitStatus();
  EXPECT_NE(ReadBytes(ini).find("[SYSTEM]"), std::string::npos);
}

class ProgramEndWithDialogTest : public GuiTest {};

// The settings dialog switches stay-on-top off while it is open; ended by the system then, the
// program stores the state the user had, so the next start is on top again.
TEST_F(ProgramEndWithDialogTest, TerminationWhileTheSettingsDialogIsOpenKeepsStayOnTop) {
  // Where the settings button lies in the window: the same build and style as the program's.
  server.Register();
  StartForm();
  QToolButton* settings = form->ToolButton6;
  const QPoint button = settings->mapTo(form.get(), settings->rect().center());
  form.reset();

  TempDir config;
  const auto ini = config.Path() / "Quorvane" / "Kestrine" / "Kestrine.ini";
  std::filesystem::create_directories(ini.parent_path());
  WriteBytes(ini, "[STARTUP]\nShowStayOnTop=1\n");
  ChildProcess::Options options;
  options.environment = {"XDG_CONFIG_HOME=" + config.Path().string(), "QT_QPA_PLATFORM=xcb"};
  options.log = config.Path() / "kestrine.log";
  ChildProcess program({KESTRINE_PROGRAM}, options);
  ASSERT_TRUE(WaitUntil(seconds(20), [] { return WindowShown("Kestrine"); }))
      << ReadBytes(options.log);
  if (WaitUntil(seconds(3), [] { return WindowShown("警告"); })) {
    RunCommand("xdotool key Return");
    ASSERT_TRUE(WaitUntil(seconds(5), [] { return !WindowShown("警告"); }));
  }
  std::string id;
  const auto above = [&] {
    id = RunCommand("xdotool search --onlyvisible --name '^Kestrine$' | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return !id.empty() &&
           RunCommand("xprop -id " + id + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
               std::string::npos;
  };
  ASSERT_TRUE(WaitUntil(seconds(5), above))
      << id << ": " << RunCommand("xprop -id " + id + " _NET_WM_STATE WM_NAME");

  RunCommand("xdotool mousemove --window " + id + " " + std::to_string(button.x()) + " " +
             std::to_string(button.y()) + " click 1");
  ASSERT_TRUE(WaitUntil(seconds(5), [] { return WindowShown("全般設定"); }));
  EXPECT_TRUE(WaitUntil(seconds(3), [&] { return !above(); }));

  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForExit(seconds(10)));
  EXPECT_TRUE(WIFEXITED(program.ExitStatus()) && WEXITSTATUS(program.ExitStatus()) == 0)
      << "status " << program.ExitStatus();
  const std::string written = ReadBytes(ini);
  EXPECT_NE(written.find("ShowStayOnTop=1"), std::string::npos) << written;
}

}  // namespace
}  // namespace kestrine::test
