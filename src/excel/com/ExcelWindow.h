#pragma once
// Excel's top-level windows: which one a jump brings up, and whether Excel runs at all.
#include <windows.h>

#include "excel/Automation.h"

namespace kestrine::automation {

// The application's active window as it names it (Application.Hwnd): since Excel 2013 each
// workbook has a window of its own, and only this one shows the workbook just activated.
// Null when the call fails or the answer is not a window.
HWND ActiveApplicationWindow(AutomationObject& application);

// The highest top-level window of Excel's class, in any Excel process; null when none.
HWND AnyExcelWindow();

// Brings the window up as the user left it: restored when minimised, then in front.
void RaiseWindow(HWND window);

}  // namespace kestrine::automation
