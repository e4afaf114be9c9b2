/*
 * Gives typed wrappers over late-bound calls to a spreadsheet application. Each wrapper holds a
 * Variant object and turns its methods into property gets, method calls or property puts through
 * one helper that ensures a failure carries a message. TExcel connects to the running application
 * registered under the Excel program id and hands out the top-level wrappers. The free helpers
 * walk windows and sheets with the same calls.
 */
#include "excel/Excel.h"

#include "base/Exception.h"

namespace {

// Every call goes through here, so no failure ever reaches the user without a text.
Variant InvokeOn(const Variant& object, const char16_t* name, CallKind kind,
                 const std::vector<Variant>& args) {
  try {
    return object.ToObject()->Invoke(name, kind, args);
  } catch (const Exception& e) {
    // A failure that has a text is rethrown unchanged; one without a text becomes a plain
    // Exception naming the member.
    if (!e.Message().empty()) throw;
    throw Exception(kestrine::FormatS(u"Excelの呼び出し（%s）に失敗しました。", {name}));
  }
}

}  // namespace

namespace Excel {

Variant TDispatchWrapper::Get(const char16_t* name, std::vector<Variant> args) {
  return InvokeOn(object_, name, CallKind::PropertyGet, args);
}

void TDispatchWrapper::Call(const char16_t* name, std::vector<Variant> args) {
  InvokeOn(object_, name, CallKind::Method, args);
}

void TDispatchWrapper::Put(const char16_t* name, Variant value) {
  // A put passes the new value as its only argument, which is also the last.
  InvokeOn(object_, name, CallKind::PropertyPut, {std::move(value)});
}

int TWorkbooks::Count() { return Get(u"Count").ToInt(); }
// item takes either a 1-based index or a name.
TWorkbook TWorkbooks::Item(int index) { return TWorkbook(Get(u"item", {index})); }
TWorkbook TWorkbooks::Item(const UnicodeString& name) { return TWorkbook(Get(u"item", {name})); }
void TWorkbooks::Open(const UnicodeString& path) {
  Call(u"Open", {path});
}

UnicodeString TWorkbook::Name() { return Get(u"Name").ToString(); }
UnicodeString TWorkbook::FullName() {
  return Get(u"FullName").ToString();
}
TWorksheets TWorkbook::WorkSheets() { return TWorksheets(Get(u"WorkSheets")); }
void TWorkbook::Activate() { Call(u"Activate"); }
TWindows TWorkbook::Windows() { return TWindows(Get(u"Windows")); }

int TWorksheets::Count() { return Get(u"Count").ToInt(); }
TWorksheet TWorksheets::Item(int index) { return TWorksheet(Get(u"item", {index})); }
TWorksheet TWorksheets::Item(const UnicodeString& name) { return TWorksheet(Get(u"item", {name})); }

UnicodeString TWorksheet::Name() { return Get(u"Name").ToString(); }
int TWorksheet::Visible() { return Get(u"Visible").ToInt(); }
void TWorksheet::SetVisible(int value) { Put(u"Visible", value); }
void TWorksheet::Activate() { Call(u"Activate"); }
// The application's Cells takes the row first, so the arguments are swapped from this method's
// column, row order.
TRange TWorksheet::Cells(int column, int row) { return TRange(Get(u"Cells", {row, column})); }
TRange TWorksheet::Rows() { return TRange(Get(u"Rows")); }
TRange TWorksheet::Columns() { return TRange(Get(u"Columns")); }

int TRange::Count() { return Get(u"Count").ToInt(); }
int TRange::Column() { return Get(u"Column").ToInt(); }
int TRange::Row() { return Get(u"Row").ToInt(); }
void TRange::Activate() { Call(u"Activate"); }
UnicodeString TRange::ExternalAddress() {
  // RowAbsolute, ColumnAbsolute, xlA1, External; True travels as -1.
  constexpr int kTrue = -1, kA1 = 1;
  return Get(u"Address", {kTrue, kTrue, kA1, kTrue}).ToString();
}

int TWindows::Count() { return Get(u"Count").ToInt(); }
TWindow TWindows::Item(int index) { return TWindow(Get(u"item", {index})); }

// Any nonzero value counts as visible, as HasVisibleWindow and the search read it.
int TWindow::Visible() { return Get(u"Visible").ToInt(); }

bool HasVisibleWindow(TWorkbook& workbook) {
  TWindows windows = workbook.Windows();
  const int count = windows.Count();
  for (int i = 1; i <= count; ++i) {
    if (windows.Item(i).Visible() != 0) return true;
  }
  return false;
}

void ForEachSheet(TWorkbook& workbook,
                  const std::function<void(const UnicodeString&, bool visible)>& visit) {
  // Hidden and very hidden sheets both answer other than -1.
  constexpr int kVisible = -1;
  // WorkSheets() is read again for each sheet, which costs one more call per sheet than keeping
  // the collection.
  const int count = workbook.WorkSheets().Count();
  for (int i = 1; i <= count; ++i) {
    TWorksheet sheet = workbook.WorkSheets().Item(i);
    const bool visible = sheet.Visible() == kVisible;
    visit(sheet.Name(), visible);
  }
}

void ForEachVisibleSheet(TWorkbook& workbook,
                         const std::function<void(const UnicodeString&)>& visit) {
  // Hidden and very hidden sheets both answer other than -1.
  constexpr int kVisible = -1;
  const int count = workbook.WorkSheets().Count();
  for (int i = 1; i <= count; ++i) {
    TWorksheet sheet = workbook.WorkSheets().Item(i);
    if (sheet.Visible() == kVisible) visit(sheet.Name());
  }
}

}  // namespace Excel

TExcel::TExcel(Variant application, std::function<void()> bringMainWindowToFront)
    : application_(std::move(application)),
      bringMainWindowToFront_(std::move(bringMainWindowToFront)) {}

TExcel::~TExcel() = default;

std::unique_ptr<TExcel> TExcel::Connect() {
  auto active = GetActiveObject(u"Excel.Application");
  // Null both when no active object is found and when the entry carries no application object.
  if (!active || !active->application) return nullptr;
  return std::unique_ptr<TExcel>(
      new TExcel(Variant(active->application), std::move(active->bringMainWindowToFront)));
}

namespace {
Variant GetFrom(const Variant& object, const char16_t* name) {
  return InvokeOn(object, name, CallKind::PropertyGet, {});
}
}  // namespace

Excel::TWorkbooks TExcel::Workbooks() { return Excel::TWorkbooks(GetFrom(application_, u"Workbooks")); }
Excel::TWorkbook TExcel::ActiveWorkbook() {
  return Excel::TWorkbook(GetFrom(application_, u"ActiveWorkbook"));
}
Excel::TWorksheet TExcel::ActiveSheet() {
  return Excel::TWorksheet(GetFrom(application_, u"ActiveSheet"));
}
Excel::TRange TExcel::ActiveCell() { return Excel::TRange(GetFrom(application_, u"ActiveCell")); }

void TExcel::ActivateSheet(const UnicodeString& book, const UnicodeString& sheet, int column,
                           int row) {
  Excel::TWorkbook workbook = Workbooks().Item(book);
  workbook.Activate();
  Excel::TWorksheet worksheet = workbook.WorkSheets().Item(sheet);
  worksheet.Activate();
  // Passing -1 for the column or the row activates the sheet without choosing a cell.
  if (column != -1 && row != -1) worksheet.Cells(column, row).Activate();
  // Comes last, after the workbook, sheet and cell are active, and is skipped when the backend
  // gave no function.
  if (bringMainWindowToFront_) bringMainWindowToFront_();
}
