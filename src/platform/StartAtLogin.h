#pragma once
// Starting the program at login, kept in the system's own record and never in the settings
// file, so that what the user sees matches what the system will do: the Run key's value
// "Kestrine" on Windows, an XDG autostart entry elsewhere. One implementation per platform.
#include "base/UnicodeString.h"

namespace kestrine::platform {

// Whether the system will start the program at the next login.
bool IsStartAtLogin();

// On: writes the record for `programPath`, replacing one that names another path (the program
// was moved). Off: removes the record; none is fine. Throws Exception with the system's
// reason when the record cannot be changed.
void SetStartAtLogin(bool on, const UnicodeString& programPath);

}  // namespace kestrine::platform
