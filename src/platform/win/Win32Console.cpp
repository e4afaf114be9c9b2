#include "platform/win/Win32Console.h"

#include <windows.h>

#include <string>

#include "platform/win/WinText.h"

namespace kestrine::win {

namespace {

bool WriteToConsole(HANDLE console, const UnicodeString& text) {
  DWORD written = 0;
  return WriteConsoleW(console, Wide(text), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// A file or a pipe takes the text in the ANSI code page, as other programs write there.
bool WriteToStream(HANDLE stream, const UnicodeString& text) {
  if (text.empty()) return true;
  const int wideLength = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_ACP, 0, WideData(text), wideLength, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, WideData(text), wideLength, bytes.data(), size, nullptr, nullptr);
  DWORD written = 0;
  return WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

UnicodeString WithCrLf(const UnicodeString& text) {
  UnicodeString out;
  for (const char16_t c : text) {
    if (c == u'\n') out += u'\r';
    out += c;
  }
  return out;
}

}  // namespace

CommandLineTextShownIn ShowCommandLineText(const UnicodeString& text, bool error,
                                           const UnicodeString& title) {
  const HANDLE stream = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (stream && stream != INVALID_HANDLE_VALUE) {
    if (GetConsoleMode(stream, &mode)) {
      if (WriteToConsole(stream, text)) return CommandLineTextShownIn::Console;
    } else if (GetFileType(stream) != FILE_TYPE_UNKNOWN && WriteToStream(stream, WithCrLf(text))) {
      return CommandLineTextShownIn::Stream;
    }
  }
  // A windowed program started from a console gets none of its own: it borrows the console
  // of the program that started it. That one has already shown its prompt, so the text
  // starts on a line of its own.
  const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
  // Denied: a console is attached already (Wine hands the parent's on).
  if (attached || GetLastError() == ERROR_ACCESS_DENIED) {
    Handle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr));
    const bool shown = console && WriteToConsole(console.get(), u"\n" + text);
    console.reset();
    if (attached) FreeConsole();
    if (shown) return CommandLineTextShownIn::Console;
  }
  // Started from a shortcut or Explorer: nobody would see a console's text.
  UnicodeString boxText = text;
  while (!boxText.empty() && boxText.back() == u'\n') boxText.pop_back();
  MessageBoxW(nullptr, Wide(boxText), error ? L"警告" : Wide(title),
              MB_OK | (error ? MB_ICONWARNING : MB_ICONINFORMATION) | MB_SETFOREGROUND);
  return CommandLineTextShownIn::Box;
}

}  // namespace kestrine::win
