/*
 * Writes the text as it is in the locale's 8-bit encoding; fputs adds no newline, so the text
 * carries its own.
 */
#include <cstdio>

#include "app/native/CommandLineText.h"

namespace kestrine::native {

void ShowCommandLineText(const QString& text, bool error) {
  std::fputs(text.toLocal8Bit().constData(), error ? stderr : stdout);
}

}  // namespace kestrine::native
