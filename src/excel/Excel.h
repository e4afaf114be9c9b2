#pragma once
// The connection to the running spreadsheet application and value wrappers over its objects.
// Every operation is one late-bound call; nothing is cached.
#include <functional>
#include <memory>

#include "base/UnicodeString.h"
#include "excel/Automation.h"
#include "excel/Variant.h"

namespace Excel {

class TWorkbook;
class TWorksheets;
class TWorksheet;
class TRange;
class TWindows;
class TWindow;

// Common part of the wrappers: exactly one Variant holding the object.
class TDispatchWrapper {
 public:
  explicit TDispatchWrapper(Variant object) : object_(std::move(object)) {}
  const Variant& Object() const { return object_; }

 protected:
  Variant Get(const char16_t* name, std::vector<Variant> args = {});
  void Call(const char16_t* name, std::vector<Variant> args = {});
  void Put(const char16_t* name, Variant value);

 private:
  Variant object_;
};

class TWorkbooks : public TDispatchWrapper {
 public:
  using TDispatchWrapper::TDispatchWrapper;
  int Count();
  TWorkbook Item(int index);
  TWorkbook Item(const UnicodeString& name);
  // Opens the file in the running application (Workbooks.Open).
  void Open(const UnicodeString& path);
};

class TWorkbook : public TDispatchWrapper {
 public:
  using TDispatchWrapper::TDispatchWrapper;
  UnicodeString Name();
  // The file's full path; a workbook never saved answers with its name.
  UnicodeString FullName();
  TWorksheets WorkSheets();
  void Activate();
  TWindows Windows();
};

class TWorksheets : public TDispatchWrapper {
 public:
  using TDispatchWrapper::TDispatchWrapper;
  int Count();
  TWorksheet Item(int index);
  TWorksheet Item(const UnicodeString& name);
};

class TWorksheet : public TDispatchWrapper {
 public:
  using TDispatchWrapper::TDispatchWrapper;
  UnicodeString Name();
  int Visible();
  // -1 shows the sheet.
  void SetVisible(int value);
  void Activate();
  // Column first, row second; the application is asked for Cells(row, column).
  TRange Cells(int column, int row);
  TRange Rows();
  TRange Columns();
};

class TRange : public TDispatchWrapper {
 public:
  using TDispatchWrapper::TDispatchWrapper;
  int Count();
  int Column();
  int Row();
  void Activate();
  // The cell with its workbook and sheet in one answer: "[Book.xlsx]Sheet1!$C$10", quoted as
  // "'[Book 1.xlsx]Sheet 1'!$C$10" where a name needs it (Address with External).
  UnicodeString ExternalAddress();
};

class TWindows : public TDispatchWrapper {
 public:
  using TDispatchWrapper::TDispatchWrapper;
  int Count();
  TWindow Item(int index);
};

class TWindow : public TDispatchWrapper {
 public:
  using TDispatchWrapper::TDispatchWrapper;
  int Visible();  // true (any value but 0) when the window is shown
};

// Whether any of the workbook's windows is shown: one whose windows are all hidden (the
// personal macro workbook, a document loaded hidden) has nothing to jump to.
bool HasVisibleWindow(TWorkbook& workbook);

// Calls `visit` with each sheet's name and whether it is visible, in order, as it is read: a
// failure part-way leaves what was visited so far.
void ForEachSheet(TWorkbook& workbook,
                  const std::function<void(const UnicodeString&, bool visible)>& visit);

// Calls `visit` with each visible sheet's name in order, as it is read: a failure part-way
// leaves what was visited so far.
void ForEachVisibleSheet(TWorkbook& workbook,
                         const std::function<void(const UnicodeString&)>& visit);

}  // namespace Excel

class TExcel {
 public:
  // The running application registered as "Excel.Application", or null.
  static std::unique_ptr<TExcel> Connect();
  ~TExcel();
  TExcel(const TExcel&) = delete;
  TExcel& operator=(const TExcel&) = delete;

  Excel::TWorkbooks Workbooks();
  Excel::TWorkbook ActiveWorkbook();
  Excel::TWorksheet ActiveSheet();
  Excel::TRange ActiveCell();
  // Column and row are 1-based; -1 in either leaves the active cell alone.
  void ActivateSheet(const UnicodeString& book, const UnicodeString& sheet, int column, int row);

 private:
  TExcel(Variant application, std::function<void()> bringMainWindowToFront);
  Variant application_;
  std::function<void()> bringMainWindowToFront_;
};
