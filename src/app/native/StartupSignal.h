#pragma once

namespace kestrine::native {

enum class StartupPoint {
  Idle,          // the window is up and the first idle pass begins
  IdlePassDone,  // that pass's work is done, the first reload included
};

// Tells a start-up benchmark how far the start has come. Windows: sets the named event that
// KESTRINE_STARTUP_EVENT names for Idle, and the one named so plus "-done" for IdlePassDone,
// when they exist; nothing otherwise and on other systems (the Linux benchmark runs the
// window in its own process).
void SignalStartup(StartupPoint point);

}  // namespace kestrine::native
