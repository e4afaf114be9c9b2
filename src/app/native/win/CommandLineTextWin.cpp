/*
 * Converts the text and the application title to UnicodeString and hands both, with the error
 * flag, to the console helper, which chooses where the text appears.
 */
#include "app/Application.h"
#include "app/QtText.h"
#include "app/native/CommandLineText.h"
#include "platform/win/Win32Console.h"

namespace kestrine::native {

void ShowCommandLineText(const QString& text, bool error) {
  win::ShowCommandLineText(app::ToUnicodeString(text), error,
                           app::ToUnicodeString(app::kApplicationTitle));
}

}  // namespace kestrine::native
