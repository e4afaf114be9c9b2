#include <windows.h>

#include "app/native/StartupSignal.h"

namespace kestrine::native {

void SignalStartupDone() {
  wchar_t name[256] = {};
  const DWORD length = GetEnvironmentVariableW(L"KESTRINE_STARTUP_EVENT", name, 256);
  if (length == 0 || length >= 256) return;
  if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
    SetEvent(event);
    CloseHandle(event);
  }
}

}  // namespace kestrine::native
