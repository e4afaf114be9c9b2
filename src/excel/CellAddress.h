#pragma once
#include "base/UnicodeString.h"

// A cell's address as Excel's Range.Address answers it in A1 style, absolute: "$C$10", or with
// the workbook and sheet (External) "[Book.xlsx]Sheet1!$C$10", quoted as Excel quotes a name
// that holds other than letters, digits, "_" and ".". Column and row count from 1.
UnicodeString ExcelCellAddress(const UnicodeString& book, const UnicodeString& sheet, int column,
                               int row, bool external);
