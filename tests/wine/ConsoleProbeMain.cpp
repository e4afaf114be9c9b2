// A windowed program that answers its command line as kestrine.exe does, for the tests:
//   kestrine_console_probe ERROR TEXT
// ERROR 1 shows TEXT as an error. Exits with 10 + where the text went (stream, console, box).
#include <windows.h>

#include <string>

#include "platform/win/Win32Console.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  std::wstring text = argv[2];
  // The text ends with a line feed, as the program's texts do.
  text += L"\n";
  const auto shown = kestrine::win::ShowCommandLineText(UnicodeString(text.begin(), text.end()),
                                                        std::wstring(argv[1]) == L"1", u"Kestrine");
  return 10 + static_cast<int>(shown);
}
