#pragma once
#include <QString>

namespace kestrine::native {

// The answer to --help, --version or a refused option, before any window exists. POSIX:
// standard output, or standard error for an error. Windows, where the program has no
// console: the console of the program that started it, else a message box (a warning for an
// error), so that it is never lost.
void ShowCommandLineText(const QString& text, bool error);

}  // namespace kestrine::native
