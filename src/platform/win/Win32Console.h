#pragma once
// The answer to the command line of a program without a console of its own (a windowed
// program), free of Qt so that it is tested with the core.
#include "base/UnicodeString.h"

namespace kestrine::win {

enum class CommandLineTextShownIn { Stream, Console, Box };

// The text of --help, --version or a refused option: to the redirected output (error stream
// when `error`), else to the console of the program that started this one, else in a modal
// message box, a warning ("警告") for an error, else captioned `title` with an information
// icon. Returns where it went.
CommandLineTextShownIn ShowCommandLineText(const UnicodeString& text, bool error,
                                           const UnicodeString& title);

}  // namespace kestrine::win
