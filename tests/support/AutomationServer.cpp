/*
 * Models a spreadsheet application's automation object tree in memory for logic tests.
 * ApplicationObject hands out Workbooks, Workbook, Worksheets, Worksheet, Windows, Window and
 * Range objects; each holds only names and indices and looks its book and sheet up again in the
 * shared AutomationServer on every call. Every call passes through AutomationServer::Dispatch,
 * which logs a CallRecord, runs onCall, applies the drop and fault settings and checks the call
 * kind before the object's answer runs, so a refused call leaves the model unchanged. The active
 * book, sheet and cell, Find's kept settings and lastFind all live on the server and are shared by
 * every object.
 */
#include "support/AutomationServer.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "base/Exception.h"
#include "excel/CellAddress.h"
#include "excel/CellSearch.h"
#include "platform/Platform.h"

namespace kestrine::test {

// Used for the call log and test output; U below converts the other way.
std::string U8(const UnicodeString& text) {
  return ToUtf8(text);
}
UnicodeString U(const std::string& utf8) {
  return FromUtf8(utf8);
}

namespace {

// Renders one argument for the call log, so an int and a string log differently: item(2) versus
// item("2").
std::string ArgText(const Variant& v) {
  if (v.IsInt()) return std::to_string(v.ToInt());
  if (v.IsString()) return "\"" + U8(v.ToString()) + "\"";
  if (v.IsEmpty()) return "<empty>";
  if (v.IsMissing()) return "<missing>";
  return "<object>";
}

// Shared by the item lookups of Worksheets, Windows and Workbooks when no member matches.
const char16_t* kOutOfRange = u"インデックスが有効範囲にありません。";

}  // namespace

// For example object "Workbooks", member "item" and args {2} give "Workbooks.item(2)"; the
// separator goes before every argument but the first. FailCallsMatching and BusyCallsMatching
// match their prefixes against this text.
std::string CallRecord::ToString() const {
  std::string s = object + "." + member + "(";
  for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + ArgText(args[i]);
  return s + ")";
}

// Either position is set and the fault hits that one call, or it is unset and prefix is matched
// against the call's text; busy makes Dispatch throw ApplicationBusy instead of Exception.
struct AutomationServer::Fault {
  std::optional<size_t> position;
  std::string prefix;
  UnicodeString message;
  bool busy = false;
};

const char16_t* AutomationServer::BusyMessage() {
  return u"Excelが操作を受け付けません。セルの編集やダイアログを終えてから、もう一度実行してくださ"
         u"い。";
}

// Takes column before row but keys the map by (row, column), the order Find sorts by: SetCell(2,
// 5, "x") stores at (5, 2), shown in the log as R5C2.
void SheetModel::SetCell(int column, int row, const std::string& text) {
  cells[{row, column}] = U(text);
}

const char16_t* AutomationServer::DroppedMessage() {
  return u"リモート プロシージャ コールに失敗しました。";
}

namespace {

// Base of every object the server hands out. Invoke is final, so no subclass can answer a call
// without going through Dispatch; the lambda captures by reference, which holds because Dispatch
// runs it before returning.
class ServerObject : public AutomationObject {
 public:
  explicit ServerObject(AutomationServer* server) : server_(server) {}

  Variant Invoke(const UnicodeString& name, CallKind kind, const std::vector<Variant>& args) final {
    return server_->Dispatch(Describe(), name, kind, args,
                             [&] { return Answer(name, kind, args); });
  }

 protected:
  virtual std::string Describe() const = 0;
  virtual Variant Answer(const UnicodeString& name, CallKind kind,
                         const std::vector<Variant>& args) = 0;

  // Member names are matched through platform::SameText, so "Item" and "item" reach the same
  // answer.
  static bool Is(const UnicodeString& name, const char16_t* member) {
    return platform::SameText(name, member);
  }
  // Marked noreturn so Pick can fall off its end after calling it.
  [[noreturn]] static void Unknown(const UnicodeString& name) {
    throw Exception(u"メンバーが見つかりません。（" + name + u"）");
  }
  // The class's members by name; the first that matches answers.
  using Members = std::initializer_list<std::pair<const char16_t*, std::function<Variant()>>>;
  // The answers are lambdas called only when their name matches, so only the chosen member's code
  // runs; for example Count never looks up a cell.
  static Variant Pick(const UnicodeString& name, Members members) {
    for (const auto& [member, answer] : members) {
      if (Is(name, member)) return answer();
    }
    Unknown(name);
  }
  // Demands an exact argument count, neither fewer nor more.
  static void ExpectArgs(const std::vector<Variant>& args, size_t count) {
    if (args.size() != count) throw Exception(u"引数の数が不正です。");
  }

  // Looks the book up by exact name (not SameText) on each call, so an object whose book has gone
  // throws rather than answering. The returned reference points into books and stays usable only
  // until books next grows.
  BookModel& Book(const UnicodeString& name) const {
    for (auto& b : server_->books) {
      if (b.name == name) return b;
    }
    throw Exception(u"オブジェクトは削除されています。");
  }
  // Throws the same message whether the book or the sheet is gone.
  SheetModel& Sheet(const UnicodeString& book, const UnicodeString& name) const {
    for (auto& s : Book(book).sheets) {
      if (s.name == name) return s;
    }
    throw Exception(u"オブジェクトは削除されています。");
  }

  // Not owned; the server must outlive every object it hands out.
  AutomationServer* server_;
};

// Either one cell (Kind::Cell, with 1-based row and column) or a whole-sheet view (Rows, Columns,
// All), which the worksheet creates with row and column 0.
class RangeObject : public ServerObject {
 public:
  enum class Kind { Cell, Rows, Columns, All };
  RangeObject(AutomationServer* s, UnicodeString book, UnicodeString sheet, Kind kind, int row,
              int column)
      : ServerObject(s),
        book_(std::move(book)),
        sheet_(std::move(sheet)),
        kind_(kind),
        row_(row),
        column_(column) {}

 protected:
  // For book "B", sheet "S" and cell (5, 2) this gives "Range(B!S!R5C2)"; whole-sheet views omit
  // the position.
  std::string Describe() const override {
    const std::string where = U8(book_) + "!" + U8(sheet_);
    switch (kind_) {
      case Kind::Rows:
        return "Rows(" + where + ")";
      case Kind::Columns:
        return "Columns(" + where + ")";
      case Kind::All:
        return "Cells(" + where + ")";
      case Kind::Cell:
        break;
    }
    return "Range(" + where + "!R" + std::to_string(row_) + "C" + std::to_string(column_) + ")";
  }
  // The sheet is resolved before the member name, so any call on a range of a deleted sheet throws
  // the deleted-object error, even for an unknown member. The call kind is ignored here because
  // Dispatch has already checked it.
  Variant Answer(const UnicodeString& name, CallKind, const std::vector<Variant>& args) override {
    SheetModel& sheet = Sheet(book_, sheet_);
    return Pick(
        name,
        {
            {u"Find", [&] { return Find(sheet, args, true); }},
            {u"FindNext", [&] { return Find(sheet, args, false); }},
            {u"Text",
             [&]() -> Variant {
               // Only a single cell has text; a cell never set reads as an empty string.
               if (kind_ != Kind::Cell) return UnicodeString();
               const auto found = sheet.cells.find({row_, column_});
               return found == sheet.cells.end() ? UnicodeString() : found->second;
             }},
            {u"Count",
             [&]() -> Variant {
               // For a default sheet, Rows.Count is 1048576 and Columns.Count is 16384; any other
               // kind, All included, counts 1.
               return kind_ == Kind::Rows ? sheet.rows : kind_ == Kind::Columns ? sheet.columns : 1;
             }},
            {u"Column", [&]() -> Variant { return kind_ == Kind::Cell ? column_ : 1; }},
            {u"Row", [&]() -> Variant { return kind_ == Kind::Cell ? row_ : 1; }},
            {u"Address", [&]() -> Variant { return Address(args); }},
            {u"Activate",
             [&]() -> Variant {
               // Activate moves only the active cell: the range must lie on the already active
               // sheet of the active book, so a test activates the workbook and worksheet first.
               if (kind_ != Kind::Cell)
                 throw Exception(u"Range クラスの Activate メソッドが失敗しました。");
               auto& books = server_->books;
               const int b = server_->activeBook;
               if (b < 0 || books[static_cast<size_t>(b)].name != book_ ||
                   server_->activeSheet < 0 ||
                   books[static_cast<size_t>(b)]
                           .sheets[static_cast<size_t>(server_->activeSheet)]
                           .name != sheet_) {
                 throw Exception(u"Range クラスの Activate メソッドが失敗しました。");
               }
               server_->activeColumn = column_;
               server_->activeRow = row_;
               return {};
             }},
        });
  }

  // Find and FindNext as the application answers them on a whole sheet: cells in the search
  // order after `After` (after the top-left cell when left out), round to the start and on
  // up to `After` itself; nothing when no cell matches.
  Variant Find(const SheetModel& sheet, const std::vector<Variant>& args, bool first) {
    namespace cs = cellsearch;
    // Only the whole-sheet range that Cells() returns with no arguments can search.
    if (kind_ != Kind::All) throw Exception(u"Range クラスの Find メソッドが失敗しました。");
    // An argument left off and one passed as missing are treated alike; the pointer refers into
    // args.
    auto arg = [&](size_t i) {
      return i < args.size() && !args[i].IsMissing() ? &args[i] : nullptr;
    };
    AutomationServer& s = *server_;
    // Argument positions follow What, After, LookIn, LookAt, SearchOrder, SearchDirection,
    // MatchCase, MatchByte. LookIn, LookAt, SearchOrder and MatchByte are written to the server
    // and persist across calls; direction and MatchCase are reset on each Find, defaulting to next
    // and case-blind.
    if (first) {
      if (!arg(0)) throw Exception(u"引数の数が不正です。");
      search_().what = arg(0)->ToString();
      if (arg(2)) s.findLookIn = arg(2)->ToInt();
      if (arg(3)) s.findLookAt = arg(3)->ToInt();
      if (arg(4)) s.findSearchOrder = arg(4)->ToInt();
      search_().next = !arg(5) || arg(5)->ToInt() == cs::kNext;
      search_().matchCase = arg(6) && arg(6)->ToInt() != 0;
      if (arg(7)) s.findMatchByte = arg(7)->ToInt() != 0;
    } else if (args.size() > 1) {
      throw Exception(u"引数の数が不正です。");
    }
    // After is the second argument of Find but the first of FindNext.
    const size_t afterIndex = first ? 1 : 0;
    std::pair<int, int> after{1, 1};  // (row, column)
    if (const Variant* given = arg(afterIndex)) {
      // dynamic_cast yields null for anything not a RangeObject, so After must be a single cell of
      // this same book and sheet.
      const auto* cell = dynamic_cast<const RangeObject*>(given->ToObject().get());
      if (!cell || cell->kind_ != Kind::Cell || cell->book_ != book_ || cell->sheet_ != sheet_)
        throw Exception(u"Range クラスの Find メソッドが失敗しました。");
      after = {cell->row_, cell->column_};
    }
    // Column order applies only when SearchOrder is kByColumns; order() then swaps to (column,
    // row), so plain pair comparison gives the search order in both modes.
    const bool byRows = s.findSearchOrder != cs::kByColumns;
    auto order = [&](std::pair<int, int> at) {
      return byRows ? at : std::pair<int, int>{at.second, at.first};
    };
    // Normalises both the search text and each cell: widths are folded unless MatchByte is set,
    // and unless MatchCase is set 'A' to 'Z' become lower case by adding 32; other letters are
    // left as they are.
    auto key = [&](UnicodeString text) {
      if (!s.findMatchByte) text = cs::FoldWidth(text);
      if (!search_().matchCase) {
        for (char16_t& c : text)
          if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      }
      return text;
    };
    const UnicodeString what = key(search_().what);
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> matches;  // (order, cell)
    for (const auto& [at, shown] : sheet.cells) {
      UnicodeString text = shown;
      // With LookIn set to formulas a cell's formula is searched where it has one, and its shown
      // text otherwise.
      if (s.findLookIn == cs::kLookInFormulas) {
        if (const auto formula = sheet.formulas.find(at); formula != sheet.formulas.end())
          text = formula->second;
      }
      text = key(text);
      // A whole match needs equal keys; a part match needs a substring, and an empty search text
      // matches nothing in that mode.
      const bool match = s.findLookAt == cs::kLookAtWhole
                             ? text == what
                             : !what.empty() && text.find(what) != UnicodeString::npos;
      if (match) matches.push_back({order(at), at});
    }
    if (matches.empty()) return {};
    // Each cell appears once, so the sort keys are distinct and the sorted list is the search
    // order.
    std::sort(matches.begin(), matches.end());
    const auto start = order(after);
    // The wrapped answer: when no match lies beyond After in the chosen direction, next takes the
    // first match and previous the last.
    std::pair<int, int> cell = search_().next ? matches.front().second : matches.back().second;
    // By rows with matches at (1,1), (3,2) and (5,1) and After left out as (1,1): next finds
    // (3,2); from (5,1) nothing is greater, so it wraps to (1,1). Previous from (3,2) takes the
    // last match before it, (1,1). When After is the only match, it is returned.
    if (search_().next) {
      for (const auto& m : matches) {
        if (m.first > start) {
          cell = m.second;
          break;
        }
      }
    } else {
      for (const auto& m : matches) {
        if (m.first < start) cell = m.second;
      }
    }
    // A fresh cell range, which can be passed straight back as the After of FindNext.
    return Variant(
        std::make_shared<RangeObject>(server_, book_, sheet_, Kind::Cell, cell.first, cell.second));
  }

 private:
  // Address(RowAbsolute, ColumnAbsolute, ReferenceStyle, External) of a cell, A1 style and
  // absolute as the program asks.
  UnicodeString Address(const std::vector<Variant>& args) const {
    // Only a single cell has an address.
    if (kind_ != Kind::Cell)
      throw Exception(u"Range クラスの Address プロパティを取得できません。");
    // Only the fourth argument is read here; nonzero sets the last parameter of ExcelCellAddress,
    // and fewer than four arguments leave it false.
    return ExcelCellAddress(book_, sheet_, column_, row_, args.size() >= 4 && args[3].ToInt() != 0);
  }
  // The search state is the server's, so FindNext on any Cells object goes on with the last Find
  // made through any object.
  AutomationServer::LastFind& search_() const { return server_->lastFind; }

  UnicodeString book_, sheet_;
  Kind kind_;
  int row_, column_;
};

// Names one sheet of one book; answers sheet properties and hands out cell and whole-sheet ranges.
class WorksheetObject : public ServerObject {
 public:
  WorksheetObject(AutomationServer* s, UnicodeString book, UnicodeString sheet)
      : ServerObject(s), book_(std::move(book)), sheet_(std::move(sheet)) {}

 protected:
  std::string Describe() const override {
    return "Worksheet(" + U8(book_) + "!" + U8(sheet_) + ")";
  }
  Variant Answer(const UnicodeString& name, CallKind callKind,
                 const std::vector<Variant>& args) override {
    SheetModel& sheet = Sheet(book_, sheet_);
    // Whole-sheet views carry row and column 0, which only their Describe and Count ignore.
    auto whole = [&](RangeObject::Kind kind) {
      return Variant(std::make_shared<RangeObject>(server_, book_, sheet_, kind, 0, 0));
    };
    return Pick(
        name,
        {
            {u"Name", [&]() -> Variant { return sheet.name; }},
            {u"Visible",
             [&]() -> Variant {
               // A read returns the stored state as -1, 0 or 2; a write needs PropertyPut and
               // exactly one argument.
               if (callKind != CallKind::PropertyPut) return sheet.visible;
               ExpectArgs(args, 1);
               const int value = args[0].ToInt();
               if (value != -1 && value != 0 && value != 2)
                 throw Exception(u"Worksheet クラスの Visible プロパティを設定できません。");
               // Under structure protection only a write that changes nothing passes: setting -1
               // on a visible sheet succeeds, setting 0 throws.
               if (Book(book_).protectedStructure && value != sheet.visible)
                 throw Exception(u"Worksheet クラスの Visible プロパティを設定できません。");
               sheet.visible = value;
               return {};
             }},
            {u"Activate",
             [&]() -> Variant {
               auto& books = server_->books;
               const int b = server_->activeBook;
               // A sheet can become active only when it is visible and its book is already the
               // active one.
               if (sheet.visible != -1 || b < 0 || books[static_cast<size_t>(b)].name != book_) {
                 throw Exception(u"Worksheet クラスの Activate メソッドが失敗しました。");
               }
               const auto& sheets = books[static_cast<size_t>(b)].sheets;
               // Sheet() above found this name, so the index falls within the book's sheets.
               server_->activeSheet =
                   static_cast<int>(std::find_if(sheets.begin(), sheets.end(),
                                                 [&](auto& s) { return s.name == sheet_; }) -
                                    sheets.begin());
               return {};
             }},
            {u"Cells",
             [&]() -> Variant {
               // With no arguments this is the searchable whole-sheet range; with two they are row
               // then column, 1-based and within the sheet's size.
               if (args.empty()) return whole(RangeObject::Kind::All);
               ExpectArgs(args, 2);
               const int row = args[0].ToInt(), column = args[1].ToInt();
               if (row < 1 || row > sheet.rows || column < 1 || column > sheet.columns) {
                 throw Exception(u"アプリケーション定義またはオブジェクト定義のエラーです。");
               }
               return Variant(std::make_shared<RangeObject>(server_, book_, sheet_,
                                                            RangeObject::Kind::Cell, row, column));
             }},
            {u"Rows", [&] { return whole(RangeObject::Kind::Rows); }},
            {u"Columns", [&] { return whole(RangeObject::Kind::Columns); }},
        });
  }

 private:
  UnicodeString book_, sheet_;
};

// Names one book's sheet collection; item accepts a name or a 1-based index.
class WorksheetsObject : public ServerObject {
 public:
  WorksheetsObject(AutomationServer* s, UnicodeString book)
      : ServerObject(s), book_(std::move(book)) {}

 protected:
  std::string Describe() const override { return "Worksheets(" + U8(book_) + ")"; }
  Variant Answer(const UnicodeString& name, CallKind, const std::vector<Variant>& args) override {
    BookModel& book = Book(book_);
    return Pick(
        name, {
                  {u"Count", [&]() -> Variant { return static_cast<int>(book.sheets.size()); }},
                  {u"item",
                   [&]() -> Variant {
                     ExpectArgs(args, 1);
                     const SheetModel* found = nullptr;
                     // Names match case-insensitively and the first sheet that matches is kept.
                     if (args[0].IsString()) {
                       for (const auto& s : book.sheets) {
                         if (platform::SameText(s.name, args[0].ToString()))
                           found = found ? found : &s;
                       }
                     } else {
                       const int i = args[0].ToInt();
                       if (i >= 1 && i <= static_cast<int>(book.sheets.size()))
                         found = &book.sheets[static_cast<size_t>(i - 1)];
                     }
                     if (!found) throw Exception(kOutOfRange);
                     // Built from the model's own spelling of the name, so later exact lookups by
                     // Sheet() succeed whatever case the caller used.
                     return Variant(std::make_shared<WorksheetObject>(server_, book_, found->name));
                   }},
              });
  }

 private:
  UnicodeString book_;
};

// Holds a 0-based window index; Describe shows it 1-based, so index 0 logs as "#1".
class WindowObject : public ServerObject {
 public:
  WindowObject(AutomationServer* s, UnicodeString book, size_t index)
      : ServerObject(s), book_(std::move(book)), index_(index) {}

 protected:
  std::string Describe() const override {
    return "Window(" + U8(book_) + "#" + std::to_string(index_ + 1) + ")";
  }
  Variant Answer(const UnicodeString& name, CallKind, const std::vector<Variant>&) override {
    BookModel& book = Book(book_);
    // Checked on each call, since the book's windows can change after this object was made.
    if (index_ >= book.windows.size()) throw Exception(u"オブジェクトは削除されています。");
    // A Boolean, as Excel answers it: True is -1.
    return Pick(name, {{u"Visible", [&]() -> Variant { return book.windows[index_] ? -1 : 0; }}});
  }

 private:
  UnicodeString book_;
  size_t index_;
};

// Names one book's window list; item takes a 1-based index.
class WindowsObject : public ServerObject {
 public:
  WindowsObject(AutomationServer* s, UnicodeString book)
      : ServerObject(s), book_(std::move(book)) {}

 protected:
  std::string Describe() const override { return "Windows(" + U8(book_) + ")"; }
  Variant Answer(const UnicodeString& name, CallKind, const std::vector<Variant>& args) override {
    BookModel& book = Book(book_);
    return Pick(name,
                {
                    {u"Count", [&]() -> Variant { return static_cast<int>(book.windows.size()); }},
                    {u"item",
                     [&]() -> Variant {
                       ExpectArgs(args, 1);
                       const int i = args[0].ToInt();
                       if (i < 1 || i > static_cast<int>(book.windows.size()))
                         throw Exception(kOutOfRange);
                       return Variant(std::make_shared<WindowObject>(server_, book_,
                                                                     static_cast<size_t>(i - 1)));
                     }},
                });
  }

 private:
  UnicodeString book_;
};

// Names one open book; Activate changes which book is active.
class WorkbookObject : public ServerObject {
 public:
  WorkbookObject(AutomationServer* s, UnicodeString book)
      : ServerObject(s), book_(std::move(book)) {}

 protected:
  std::string Describe() const override { return "Workbook(" + U8(book_) + ")"; }
  Variant Answer(const UnicodeString& name, CallKind, const std::vector<Variant>&) override {
    BookModel& book = Book(book_);
    return Pick(
        name,
        {
            {u"Name", [&]() -> Variant { return book.name; }},
            {u"FullName",
             [&]() -> Variant { return book.fullName.empty() ? book.name : book.fullName; }},
            {u"WorkSheets",
             [&] { return Variant(std::make_shared<WorksheetsObject>(server_, book_)); }},
            {u"Windows", [&] { return Variant(std::make_shared<WindowsObject>(server_, book_)); }},
            {u"Activate",
             [&]() -> Variant {
               // book refers into server_->books, so the pointer difference is its index there.
               const int index = static_cast<int>(&book - server_->books.data());
               // Activating the book that is already active leaves the active sheet and cell as
               // they were.
               if (server_->activeBook != index) {
                 server_->activeBook = index;
                 // Excel shows the sheet that was active in that workbook; the first
                 // visible one will do.
                 server_->activeSheet = -1;
                 // If no sheet is visible, activeSheet stays -1 and ActiveSheet answers nothing.
                 for (size_t i = 0; i < book.sheets.size(); ++i) {
                   if (book.sheets[i].visible == -1) {
                     server_->activeSheet = static_cast<int>(i);
                     break;
                   }
                 }
               }
               return {};
             }},
        });
  }

 private:
  UnicodeString book_;
};

// The open books; item finds one by name or 1-based index, Open brings one in from closedFiles.
class WorkbooksObject : public ServerObject {
 public:
  using ServerObject::ServerObject;

 protected:
  std::string Describe() const override { return "Workbooks"; }
  Variant Answer(const UnicodeString& name, CallKind, const std::vector<Variant>& args) override {
    auto& books = server_->books;
    return Pick(name, {
                          {u"Count", [&]() -> Variant { return static_cast<int>(books.size()); }},
                          {u"item",
                           [&]() -> Variant {
                             ExpectArgs(args, 1);
                             const BookModel* found = nullptr;
                             // Names match case-insensitively and the first book that matches is
                             // kept.
                             if (args[0].IsString()) {
                               for (const auto& b : books) {
                                 if (platform::SameText(b.name, args[0].ToString()))
                                   found = found ? found : &b;
                               }
                             } else {
                               const int i = args[0].ToInt();
                               if (i >= 1 && i <= static_cast<int>(books.size()))
                                 found = &books[static_cast<size_t>(i - 1)];
                             }
                             if (!found) throw Exception(kOutOfRange);
                             return Variant(std::make_shared<WorkbookObject>(server_, found->name));
                           }},
                          {u"Open",
                           [&]() -> Variant {
                             // The path must equal a closed file's fullName exactly, case
                             // included.
                             ExpectArgs(args, 1);
                             const UnicodeString path = args[0].ToString();
                             auto& files = server_->closedFiles;
                             const auto file =
                                 std::find_if(files.begin(), files.end(),
                                              [&](auto& f) { return f.fullName == path; });
                             if (file == files.end()) {
                               throw Exception(u"'" + path + u"' が見つかりません。");
                             }
                             // Moved before the erase, which then removes the emptied entry, so a
                             // second Open of the same path fails. The push can reallocate books,
                             // which moves every BookModel.
                             books.push_back(std::move(*file));
                             files.erase(file);
                             server_->activeBook = static_cast<int>(books.size()) - 1;
                             // The opened book becomes active at its first sheet and the cell at
                             // row 1, column 1.
                             server_->activeSheet = 0;
                             server_->activeColumn = server_->activeRow = 1;
                             return {};
                           }},
                      });
  }
};

// Root of the tree; reports what is active by building fresh objects from the server's indices.
class ApplicationObject : public ServerObject {
 public:
  using ServerObject::ServerObject;

 protected:
  std::string Describe() const override { return "Application"; }
  Variant Answer(const UnicodeString& name, CallKind, const std::vector<Variant>&) override {
    auto& s = *server_;
    // The indices are range-checked here so that a stale or -1 index answers nothing instead of
    // being used.
    const bool hasBook = s.activeBook >= 0 && s.activeBook < static_cast<int>(s.books.size());
    const bool hasSheet =
        hasBook && s.activeSheet >= 0 &&
        s.activeSheet < static_cast<int>(s.books[static_cast<size_t>(s.activeBook)].sheets.size());
    auto activeBook = [&]() -> const BookModel& {
      return s.books[static_cast<size_t>(s.activeBook)];
    };
    auto activeSheet = [&]() -> const UnicodeString& {
      return activeBook().sheets[static_cast<size_t>(s.activeSheet)].name;
    };
    // Nothing, as Excel answers with no workbook open.
    return Pick(
        name,
        {
            {u"Workbooks", [&] { return Variant(std::make_shared<WorkbooksObject>(server_)); }},
            {u"ActiveWorkbook",
             [&]() -> Variant {
               if (!hasBook) return {};
               return Variant(std::make_shared<WorkbookObject>(server_, activeBook().name));
             }},
            {u"ActiveSheet",
             [&]() -> Variant {
               if (!hasSheet) return {};
               return Variant(
                   std::make_shared<WorksheetObject>(server_, activeBook().name, activeSheet()));
             }},
            {u"Hwnd",
             [&]() -> Variant {
               // Without an active book, or without a bookWindows entry for it, the call fails as
               // an unknown member.
               const auto window =
                   hasBook ? s.bookWindows.find(activeBook().name) : s.bookWindows.end();
               if (window == s.bookWindows.end()) Unknown(name);
               return window->second;
             }},
            {u"ActiveCell",
             [&]() -> Variant {
               // The active cell comes from activeRow and activeColumn, which Range.Activate,
               // Workbooks.Open and SetActive set.
               if (!hasSheet) return {};
               return Variant(std::make_shared<RangeObject>(server_, activeBook().name,
                                                            activeSheet(), RangeObject::Kind::Cell,
                                                            s.activeRow, s.activeColumn));
             }},
        });
  }
};

}  // namespace

// The application object keeps this pointer; copying the server is deleted, which also keeps it
// from being moved.
AutomationServer::AutomationServer() : application_(std::make_shared<ApplicationObject>(this)) {}

// Revoke does nothing when Register was never called.
AutomationServer::~AutomationServer() {
  Revoke();
}

// Sheets start visible with the default size; the returned reference holds only until books next
// grows.
BookModel& AutomationServer::AddBook(const UnicodeString& name,
                                     std::initializer_list<UnicodeString> sheets) {
  BookModel book{name, {}};
  for (const auto& s : sheets) book.sheets.push_back(SheetModel{s});
  books.push_back(std::move(book));
  return books.back();
}

// The UTF-8 overload, converting each name with U.
BookModel& AutomationServer::AddBook(const std::string& name,
                                     std::initializer_list<std::string> sheets) {
  BookModel book{U(name), {}};
  for (const auto& s : sheets) book.sheets.push_back(SheetModel{U(s)});
  books.push_back(std::move(book));
  return books.back();
}

// Returns "none" only while activeBook is negative.
std::string AutomationServer::ActiveSheet() const {
  if (activeBook < 0) return "none";
  const BookModel& book = books[static_cast<size_t>(activeBook)];
  return U8(book.name) + "!" + U8(book.sheets[static_cast<size_t>(activeSheet)].name);
}

std::string AutomationServer::ActiveCell() const {
  if (activeBook < 0) return "none";
  return ActiveSheet() + " R" + std::to_string(activeRow) + "C" + std::to_string(activeColumn);
}

// Takes column before row, like SetCell; names match exactly. When nothing matches it throws and
// the active position is unchanged.
void AutomationServer::SetActive(const UnicodeString& book, const UnicodeString& sheet, int column,
                                 int row) {
  for (size_t b = 0; b < books.size(); ++b) {
    if (books[b].name != book) continue;
    for (size_t s = 0; s < books[b].sheets.size(); ++s) {
      if (books[b].sheets[s].name == sheet) {
        activeBook = static_cast<int>(b);
        activeSheet = static_cast<int>(s);
        activeColumn = column;
        activeRow = row;
        return;
      }
    }
  }
  throw Exception(u"no such sheet in the test model");
}

// Registered together with a callback that logs and counts a bring-to-front through BringToFront.
void AutomationServer::Register() {
  RegisterActiveObject(u"Excel.Application",
                       ActiveObject{application_, [this] { BringToFront(); }});
  registered_ = true;
}

// registered_ makes a repeated Revoke, or the one in the destructor, a no-op.
void AutomationServer::Revoke() {
  if (registered_) RevokeActiveObject(u"Excel.Application");
  registered_ = false;
}

std::vector<std::string> AutomationServer::CallStrings() const {
  std::vector<std::string> out;
  out.reserve(calls.size());
  for (const auto& c : calls) out.push_back(c.ToString());
  return out;
}

// The position is compared with the log length at dispatch, so it counts from the last ClearCalls;
// clearing the log does not clear faults.
void AutomationServer::FailAtCall(size_t position, UnicodeString message) {
  faults_.push_back(Fault{position, {}, std::move(message)});
}

void AutomationServer::FailCallsMatching(std::string prefix, UnicodeString message) {
  faults_.push_back(Fault{std::nullopt, std::move(prefix), std::move(message)});
}

void AutomationServer::BusyCallsMatching(std::string prefix) {
  faults_.push_back(Fault{std::nullopt, std::move(prefix), BusyMessage(), true});
}

// Holds a single position; a later call replaces it and ClearFaults removes it.
void AutomationServer::DropAtCall(size_t position) {
  dropAt_ = position;
}

void AutomationServer::ClearFaults() {
  faults_.clear();
  dropAt_.reset();
}

// The first call logged gets position 0; its body runs only after every check has passed.
Variant AutomationServer::Dispatch(const std::string& object, const UnicodeString& member,
                                   CallKind kind, const std::vector<Variant>& args,
                                   const std::function<Variant()>& body) {
  // Taken before the push, so it is this call's 0-based position.
  const size_t position = calls.size();
  // Logged before any check, so refused and failing calls still appear in the log.
  calls.push_back(CallRecord{object, U8(member), args});
  // onCall sees every call, including ones about to fail.
  if (onCall) onCall(calls.back());
  // A drop outranks faults: from that position on every call fails with DroppedMessage.
  if (dropAt_ && position >= *dropAt_) throw Exception(DroppedMessage());
  const std::string text = calls.back().ToString();
  // Faults are tried in the order they were added and the first that matches throws.
  for (const Fault& f : faults_) {
    if ((f.position && *f.position == position) ||
        (!f.position && text.compare(0, f.prefix.size(), f.prefix) == 0)) {
      if (f.busy) throw ApplicationBusy(f.message);
      throw Exception(f.message);
    }
  }
  // For example Activate made as a property get throws, and so does Name made as a method.
  const bool isMethod =
      member == u"Activate" || member == u"Open" || member == u"Find" || member == u"FindNext";
  if (isMethod != (kind == CallKind::Method)) throw Exception(u"呼び出しの種類が不正です。");
  // The one property this model lets a caller set.
  if (kind == CallKind::PropertyPut && !platform::SameText(member, u"Visible"))
    throw Exception(u"呼び出しの種類が不正です。");
  // The answer runs only when no drop, fault or kind error applied.
  return body();
}

// Logged as a call and counted in positions, but it bypasses Dispatch, so onCall, faults and kind
// checks never apply to it.
void AutomationServer::BringToFront() {
  // Finding the window never fails, even after the application has gone.
  calls.push_back(CallRecord{"Window", "BringToFront", {}});
  // calls.size() - 1 is this call's position; the count grows only while the main window is
  // present and no drop has taken effect.
  if (mainWindowPresent && !(dropAt_ && calls.size() - 1 >= *dropAt_)) ++bringToFrontCount;
}

}  // namespace kestrine::test
