/*
 * Builds the absolute A1 address of a cell, optionally prefixed with a workbook and sheet
 * reference that is quoted when it holds more than plain characters.
 */
#include "excel/CellAddress.h"

#include <algorithm>

#include "bookmarks/CsvUtility.h"

UnicodeString ExcelCellAddress(const UnicodeString& book, const UnicodeString& sheet, int column,
                               int row, bool external) {
  const UnicodeString cell =
      u"$" + TCsvUtility::IndexToColumnLetters(column - 1) + u"$" + kestrine::IntToStr(row);
  if (!external) return cell;
  UnicodeString ref = u"[" + book + u"]" + sheet;
  // Characters above 0x7F count as plain, so a name in Japanese alone stays unquoted, while a
  // space or quote forces quoting: It's becomes '[B.xlsx]It''s'!$A$1.
  const bool plain = std::all_of(ref.begin(), ref.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'_' || c == u'.' || c == u'[' || c == u']' || c > 0x7f;
  });
  if (!plain) {
    UnicodeString quoted = u"'";
    for (const char16_t c : ref) quoted += c == u'\'' ? UnicodeString(u"''") : UnicodeString(1, c);
    ref = quoted + u"'";
  }
  return ref + u"!" + cell;
}
