#pragma once
// What the user reads when no spreadsheet application could be reached.
#include <QString>

#include "app/Messages.h"
#include "excel/Automation.h"

namespace kestrine::app {

// "Excelに接続できませんでした。", and on a second line the likely cause and its remedy where
// the platform can tell one (Excel runs, but with other rights).
inline UnicodeString NoConnectionText() {
  const UnicodeString hint = UnreachableHint(u"Excel.Application");
  return hint.empty() ? UnicodeString(kNoConnection) : kNoConnection + (u"\n" + hint);
}

// The status bar holds one line: the first of a message.
inline QString StatusLine(const QString& message) {
  return message.section(u'\n', 0, 0);
}

}  // namespace kestrine::app
