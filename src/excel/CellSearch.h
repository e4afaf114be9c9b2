#pragma once
// A search of cell contents across the open workbooks with the application's own Find, made
// one remote call at a time so that a window can run it in steps from its event loop.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "base/UnicodeString.h"
#include "excel/Excel.h"

struct CellSearchOptions {
  UnicodeString text;
  bool matchCase = false;       // 大文字と小文字を区別する
  bool matchByte = false;       // 全角と半角を区別する
  bool wholeCell = false;       // セル内容が完全に同一であるもの
  bool activeBookOnly = false;  // アクティブなブック, else every workbook
};

struct CellSearchHit {
  UnicodeString book, sheet;
  int column = 0, row = 0;  // 1-based
  UnicodeString text;       // as the cell shows it
};

// The Find arguments the application takes, in its own order; the constants are Excel's.
namespace cellsearch {
inline constexpr int kLookInValues = -4163;    // xlValues
inline constexpr int kLookInFormulas = -4123;  // xlFormulas
inline constexpr int kLookAtWhole = 1;         // xlWhole
inline constexpr int kLookAtPart = 2;          // xlPart
inline constexpr int kByRows = 1;              // xlByRows
inline constexpr int kByColumns = 2;           // xlByColumns
inline constexpr int kNext = 1;                // xlNext
inline constexpr int kPrevious = 2;            // xlPrevious
inline constexpr int kTrue = -1;               // a Boolean as Basic passes it

// What, After (left out: from the top-left cell on), LookIn, LookAt, SearchOrder,
// SearchDirection, MatchCase, MatchByte. Every option is given, since the application keeps
// the last search's LookIn, LookAt, SearchOrder and MatchByte for arguments left out.
std::vector<Variant> FindArguments(const CellSearchOptions& options);

// Full-width Latin letters, digits and signs and the ideographic space as their ASCII forms,
// half-width katakana (with their sound marks) as full-width: texts that differ only in width
// come out the same.
UnicodeString FoldWidth(const UnicodeString& text);
// The spellings of one character of a FoldWidth result that fold to it, itself first.
std::vector<UnicodeString> WidthSpellings(char16_t folded);
}  // namespace cellsearch

class CellSearch {
 public:
  static constexpr size_t kMaxHits = 10000;
  // Failed: Failure() tells why; Disconnected: the application is gone.
  enum class State { Running, Finished, Capped, Failed, Disconnected };

  // The search owns the connection until it is destroyed.
  CellSearch(std::unique_ptr<TExcel> excel, CellSearchOptions options);
  ~CellSearch();
  CellSearch(const CellSearch&) = delete;
  CellSearch& operator=(const CellSearch&) = delete;

  // Makes at most one call to the application; false once the search has ended. Failures end
  // the search (State::Failed with Failure()); nothing derived from Exception escapes.
  bool Step();

  State GetState() const { return state_; }
  // The sheet being searched, 1-based; 0 while the sheets are being listed.
  int SheetNumber() const { return sheetNumber_; }
  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  // In sheet order: the search wraps round, so a hit in the top-left cell comes last from the
  // application and is put first among its sheet's hits.
  const std::vector<CellSearchHit>& Hits() const { return hits_; }
  // Told the index of each hit as it is put into Hits().
  std::function<void(size_t index)> OnHit;
  // Why sheets were skipped, oldest first.
  const std::vector<UnicodeString>& Notes() const { return notes_; }
  // Workbooks found closed while the search went on.
  const std::vector<UnicodeString>& ClosedBooks() const { return closedBooks_; }
  const UnicodeString& Failure() const { return failure_; }

  struct Task;

 private:
  struct Place {
    UnicodeString book, sheet;
  };
  Task Run();
  void Fail(const UnicodeString& message);

  // The order matters: the coroutine's frame holds wrappers of the connection.
  std::unique_ptr<TExcel> excel_;
  CellSearchOptions options_;
  std::vector<Place> sheets_;
  std::vector<CellSearchHit> hits_;
  std::vector<UnicodeString> notes_;
  std::vector<UnicodeString> closedBooks_;
  UnicodeString failure_;
  State state_ = State::Running;
  int sheetNumber_ = 0;
  std::exception_ptr error_;
  std::coroutine_handle<> handle_;
};

// The names of the open workbooks, in the application's order. Throws Exception.
std::vector<UnicodeString> OpenBookNames(TExcel& excel);
