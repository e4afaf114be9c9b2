#pragma once

namespace kestrine::native {

// Tells a start-up benchmark that the first idle pass is over. Windows: sets the named event
// that KESTRINE_STARTUP_EVENT names, when it is set; nothing otherwise and on other systems
// (the Linux benchmark runs the window in its own process).
void SignalStartupDone();

}  // namespace kestrine::native
