/*
 * Sets a named event that a waiting benchmark watches, only when the environment names one and it
 * already exists.
 */
#include <windows.h>

#include <string>

#include "app/native/StartupSignal.h"

namespace kestrine::native {

void SignalStartup(StartupPoint point) {
  wchar_t name[256] = {};
  const DWORD length = GetEnvironmentVariableW(L"KESTRINE_STARTUP_EVENT", name, 256);
  // Zero when the variable is unset. 256 or more when the name and its terminator do not fit the
  // buffer.
  if (length == 0 || length >= 256) return;
  std::wstring event = name;
  if (point == StartupPoint::IdlePassDone) event += L"-done";
  if (HANDLE handle = OpenEventW(EVENT_MODIFY_STATE, FALSE, event.c_str())) {
    SetEvent(handle);
    CloseHandle(handle);
  }
}

}  // namespace kestrine::native
