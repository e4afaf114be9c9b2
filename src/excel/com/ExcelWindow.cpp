#include "excel/com/ExcelWindow.h"

#include "base/Exception.h"

namespace kestrine::automation {

HWND ActiveApplicationWindow(AutomationObject& application) {
  int handle = 0;
  try {
    handle = application.Invoke(u"Hwnd", CallKind::PropertyGet, {}).ToInt();
  } catch (const Exception&) {
    return nullptr;
  }
  // Excel answers a 32-bit Long; window handles keep their value when sign-extended.
  const HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
  return window && IsWindow(window) ? window : nullptr;
}

HWND AnyExcelWindow() {
  return FindWindowW(L"XLMAIN", nullptr);
}

void RaiseWindow(HWND window) {
  // SetForegroundWindow alone leaves a minimised window on the taskbar.
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
}

}  // namespace kestrine::automation
