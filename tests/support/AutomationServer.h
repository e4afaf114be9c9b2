#pragma once
// An in-memory spreadsheet application behind the automation contract, for logic tests.
// It records every call and can be told to fail one, or to drop the connection.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "excel/Automation.h"

namespace kestrine::test {

struct SheetModel {
  UnicodeString name;
  int visible = -1;  // -1 visible, 0 hidden, 2 very hidden
  int rows = 1048576;
  int columns = 16384;
  // What a cell shows, by (row, column), 1-based; a formula where the cell has one.
  std::map<std::pair<int, int>, UnicodeString> cells{};
  std::map<std::pair<int, int>, UnicodeString> formulas{};
  void SetCell(int column, int row, const std::string& text);
};

struct BookModel {
  UnicodeString name;
  std::vector<SheetModel> sheets;
  // One entry per window, true when it is shown; the personal macro workbook has one hidden.
  std::vector<bool> windows{true};
  // Sheets can be neither shown nor hidden (Excel's "protect workbook structure").
  bool protectedStructure = false;
  UnicodeString fullName{};  // empty: never saved, FullName answers the name
};

struct CallRecord {
  std::string object;  // "Application", "Workbooks", "Workbook(Book1.xlsx)",
                       // "Worksheets(Book1.xlsx)", "Worksheet(Book1.xlsx!Sheet1)",
                       // "Range(Book1.xlsx!Sheet1!R5C2)", "Rows(...)", "Columns(...)",
                       // "Windows(Book1.xlsx)", "Window(Book1.xlsx#1)"
  std::string member;  // as called, e.g. "item"
  std::vector<Variant> args;
  std::string ToString() const;  // "Workbooks.item(2)", "Worksheet(B!S).Cells(5, 2)"
};

class AutomationServer {
 public:
  AutomationServer();
  ~AutomationServer();  // revokes its registration
  AutomationServer(const AutomationServer&) = delete;
  AutomationServer& operator=(const AutomationServer&) = delete;

  // --- the model ---
  std::vector<BookModel> books;
  int activeBook = -1;                  // index into books, -1 none
  int activeSheet = -1;                 // index into books[activeBook].sheets
  int activeColumn = 1, activeRow = 1;  // 1-based
  bool mainWindowPresent = true;
  int bringToFrontCount = 0;  // how often the main window was brought to the front
  // Application.Hwnd: the window of the active workbook (one per workbook since Excel 2013),
  // by workbook name; without an entry for the active workbook the call fails.
  std::map<UnicodeString, int> bookWindows;
  // Find's settings that outlive a call, as the application keeps them: LookIn, LookAt,
  // SearchOrder and MatchByte (Excel's constants). MatchCase is not kept.
  int findLookIn = -4123, findLookAt = 2, findSearchOrder = 1;
  bool findMatchByte = false;
  // The conditions of the last Find, which FindNext goes on with.
  struct LastFind {
    UnicodeString what;
    bool next = true;
    bool matchCase = false;
  } lastFind;

  // Adds a workbook with visible sheets of the given names; returns it for more changes.
  BookModel& AddBook(const UnicodeString& name, std::initializer_list<UnicodeString> sheets);
  BookModel& AddBook(const std::string& name, std::initializer_list<std::string> sheets);
  // Makes the cell of a sheet the active one (1-based column and row).
  void SetActive(const UnicodeString& book, const UnicodeString& sheet, int column, int row);
  // Files that Workbooks.Open finds, by path; opening one moves it to the end of `books` and
  // makes it active. A path not here fails as a missing file does.
  std::vector<BookModel> closedFiles;
  // Where the user is now: "Book!Sheet", and with the cell "Book!Sheet R<row>C<column>";
  // "none" without an active workbook.
  std::string ActiveSheet() const;
  std::string ActiveCell() const;

  // --- registration as "Excel.Application" ---
  void Register();
  void Revoke();

  // --- the call log ---
  std::vector<CallRecord> calls;
  // Run before each call is answered: a test's stand-in for an application that takes its time.
  std::function<void(const CallRecord&)> onCall;
  std::vector<std::string> CallStrings() const;
  void ClearCalls() { calls.clear(); }
  size_t CallCount() const { return calls.size(); }

  // --- faults ---
  // The call with this 0-based position (counted over all calls since the last ClearCalls,
  // bring-to-front included) fails with the message; the model stays unchanged.
  void FailAtCall(size_t position, UnicodeString message);
  // Every call whose CallRecord::ToString() starts with `prefix` fails.
  void FailCallsMatching(std::string prefix, UnicodeString message);
  // Every call whose text starts with `prefix` is refused as by a busy application: the
  // backend's bounded retry has run out (ApplicationBusy).
  void BusyCallsMatching(std::string prefix);
  static const char16_t* BusyMessage();
  // From the call with this position on, every call fails as after a lost connection.
  void DropAtCall(size_t position);
  void DropConnection() { DropAtCall(calls.size()); }
  void ClearFaults();
  static const char16_t* DroppedMessage();

  // --- for the server's objects ---
  Variant Dispatch(const std::string& object, const UnicodeString& member, CallKind kind,
                   const std::vector<Variant>& args, const std::function<Variant()>& body);
  void BringToFront();

 private:
  struct Fault;
  std::vector<Fault> faults_;
  std::optional<size_t> dropAt_;
  bool registered_ = false;
  std::shared_ptr<AutomationObject> application_;
};

// std::string from UnicodeString for readable test output.
std::string U8(const UnicodeString& text);
UnicodeString U(const std::string& utf8);

}  // namespace kestrine::test
