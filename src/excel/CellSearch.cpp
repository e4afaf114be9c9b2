/*
 * Runs the application's Find over every visible sheet of the shown workbooks as a coroutine that
 * suspends after each remote call, so each Step makes at most one call. Run first lists the sheets
 * into sheets_, then searches them in order, collecting hits, notes on skipped sheets and the
 * names of closed workbooks. A failure on one sheet is judged through a fresh connection. A busy
 * application ends the search as Failed, one that is gone ends it as Disconnected, and a missing
 * workbook or sheet only skips that sheet. The file also holds the width-folding helpers for
 * Japanese text.
 */
#include "excel/CellSearch.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/Exception.h"

namespace cellsearch {

// False travels as 0 and true as kTrue, so MatchCase and MatchByte are always passed; wholeCell
// gives LookAt 1, otherwise 2.
std::vector<Variant> FindArguments(const CellSearchOptions& options) {
  return {options.text,
          Variant::Missing(),
          kLookInValues,
          options.wholeCell ? kLookAtWhole : kLookAtPart,
          kByRows,
          kNext,
          options.matchCase ? kTrue : 0,
          options.matchByte ? kTrue : 0};
}

namespace {

// Half-width katakana U+FF61..U+FF9F as their full-width forms.
constexpr char16_t kWideKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    u"マミムメモヤユヨラリルレロワン゛゜";
// The narrow range starts at 0xFF61, so a narrow kana's index in the table is its code minus that
// value; the last two codes are the sound marks themselves.
constexpr char16_t kFirstNarrowKana = 0xFF61, kLastNarrowKana = 0xFF9F;
constexpr char16_t kNarrowVoiced = 0xFF9E, kNarrowSemiVoiced = 0xFF9F;

// Full-width kana whose voiced form is the next code point. These are カ to チ at an even distance,
// ツ to ト at an even distance from ツ because the small ッ shifts the parity, ハ to ホ in steps of
// three, and ウ, whose voiced form lies elsewhere. For ツ the distance is 0, so it takes the mark.
bool TakesVoicedMark(char16_t c) {
  return (c >= u'カ' && c <= u'ト' && c != u'ッ' &&
          ((c <= u'チ' && (c - u'カ') % 2 == 0) || (c >= u'ツ' && (c - u'ツ') % 2 == 0))) ||
         (c >= u'ハ' && c <= u'ホ' && (c - u'ハ') % 3 == 0) || c == u'ウ';
}
// ハ, ヒ, フ, ヘ and ホ, whose semi-voiced forms sit two code points above.
bool TakesSemiVoicedMark(char16_t c) {
  return c >= u'ハ' && c <= u'ホ' && (c - u'ハ') % 3 == 0;
}
// ヴ does not follow ウ, so ウ is handled apart; every other voiced form is one above, e.g. カ+1 is ガ.
char16_t Voiced(char16_t c) {
  return c == u'ウ' ? u'ヴ' : static_cast<char16_t>(c + 1);
}

// Callers keep narrow within 0xFF61..0xFF9F, since it indexes the table directly.
char16_t WideKana(char16_t narrow) {
  return kWideKana[narrow - kFirstNarrowKana];
}

}  // namespace

UnicodeString FoldWidth(const UnicodeString& text) {
  UnicodeString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Full-width ASCII 0xFF01..0xFF5E lies 0xFEE0 above 0x21..0x7E, so 0xFF21 becomes 0x41.
    if (c >= 0xFF01 && c <= 0xFF5E) {
      out += static_cast<char16_t>(c - 0xFEE0);
    } else if (c == 0x3000) {
      out += u' ';
    } else if (c >= kFirstNarrowKana && c <= kLastNarrowKana) {
      const char16_t wide = WideKana(c);
      // A following sound mark merges into one full-width character and is consumed by ++i. A mark
      // that cannot combine, or stands alone, is folded on its own through the table.
      const char16_t next = i + 1 < text.size() ? text[i + 1] : 0;
      if (next == kNarrowVoiced && TakesVoicedMark(wide)) {
        out += Voiced(wide);
        ++i;
      } else if (next == kNarrowSemiVoiced && TakesSemiVoicedMark(wide)) {
        // Semi-voiced forms lie two above the base, e.g. ハ+2 is パ.
        out += static_cast<char16_t>(wide + 2);
        ++i;
      } else {
        out += wide;
      }
    } else {
      out += c;
    }
  }
  return out;
}

// Inverts FoldWidth for one character. 'A' gives 'A' and 0xFF21, a space gives ' ' and 0x3000, and
// a full-width kana gives itself plus each one- or two-character narrow spelling.
std::vector<UnicodeString> WidthSpellings(char16_t folded) {
  std::vector<UnicodeString> spellings{UnicodeString(1, folded)};
  if (folded >= 0x21 && folded <= 0x7E) {
    spellings.emplace_back(1, static_cast<char16_t>(folded + 0xFEE0));
  } else if (folded == u' ') {
    spellings.emplace_back(1, char16_t{0x3000});
  } else {
    // Every narrow kana is tried, because a folded kana may come from one narrow character or from
    // one followed by a voiced or semi-voiced mark.
    for (char16_t narrow = kFirstNarrowKana; narrow <= kLastNarrowKana; ++narrow) {
      const char16_t wide = WideKana(narrow);
      if (wide == folded) spellings.emplace_back(1, narrow);
      if (TakesVoicedMark(wide) && Voiced(wide) == folded)
        spellings.push_back(UnicodeString{narrow, kNarrowVoiced});
      if (TakesSemiVoicedMark(wide) && wide + 2 == folded)
        spellings.push_back(UnicodeString{narrow, kNarrowSemiVoiced});
    }
  }
  return spellings;
}

}  // namespace cellsearch

// The coroutine behind Step: it suspends after each call to the application.
struct CellSearch::Task {
  // Both suspends are suspend_always. The constructor therefore runs none of the search before the
  // first Step, and a finished frame stays alive so Step can still ask done() and the destructor
  // can destroy it.
  struct promise_type {
    Task get_return_object() {
      return Task{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    // The yielded value is ignored; each co_yield only marks that one remote call has been made.
    std::suspend_always yield_value(int) noexcept { return {}; }
    void return_void() noexcept {}
    // Run catches everything itself.
    void unhandled_exception() noexcept { std::terminate(); }
  };
  std::coroutine_handle<promise_type> handle;
};

namespace {

using kestrine::FormatS;

// One late-bound call through the wrappers' object, with the wrappers' text for a failure
// that brought none.
Variant Call(const Variant& object, const char16_t* name, CallKind kind,
             const std::vector<Variant>& args = {}) {
  // Unlike the wrappers' path, an ApplicationBusy is rethrown as it is, even with an empty
  // message, so Run can tell a busy application apart. Any other failure without a message gets a
  // text naming the member.
  try {
    return object.ToObject()->Invoke(name, kind, args);
  } catch (const ApplicationBusy&) {
    throw;
  } catch (const Exception& e) {
    if (!e.Message().empty()) throw;
    throw Exception(FormatS(u"Excelの呼び出し（%s）に失敗しました。", {name}));
  }
}

}  // namespace

std::vector<UnicodeString> OpenBookNames(TExcel& excel) {
  std::vector<UnicodeString> names;
  Excel::TWorkbooks books = excel.Workbooks();
  const int count = books.Count();
  // Workbooks are indexed from 1, as the application counts them.
  for (int i = 1; i <= count; ++i) names.push_back(books.Item(i).Name());
  return names;
}

CellSearch::CellSearch(std::unique_ptr<TExcel> excel, CellSearchOptions options)
    : excel_(std::move(excel)), options_(std::move(options)) {
  // initial_suspend leaves Run stopped before its first statement, so construction makes no call.
  handle_ = Run().handle;
}

CellSearch::~CellSearch() {
  // The body runs before members are destroyed, so the frame's wrappers go while excel_ still
  // lives.
  if (handle_) handle_.destroy();
}

bool CellSearch::Step() {
  // Finished, Capped, Failed and Disconnected are final; nothing resumes a frame past its end.
  if (state_ != State::Running) return false;
  handle_.resume();
  // Run's outer catch stores an escaping exception in error_ and lets the coroutine finish. Step
  // clears error_ before rethrowing, so the exception is thrown only once.
  if (error_) {
    state_ = State::Failed;
    std::rethrow_exception(std::exchange(error_, nullptr));
  }
  // A co_return after Fail, a cap or a lost connection has already set state_; only a natural end
  // of Run still reads Running here.
  if (handle_.done() && state_ == State::Running) state_ = State::Finished;
  return state_ == State::Running;
}

// Sets the state only; Run must co_return afterwards so that Step reports the end.
void CellSearch::Fail(const UnicodeString& message) {
  failure_ = message;
  state_ = State::Failed;
}

CellSearch::Task CellSearch::Run() {
  try {
    // The visible sheets of the listed workbooks, in tree order.
    {
      UnicodeString failure;
      bool busy = false;
      try {
        std::vector<Excel::TWorkbook> books;
        if (options_.activeBookOnly) {
          Excel::TWorkbook active = excel_->ActiveWorkbook();
          // Yielding right after each call keeps to Step's contract of one call per resume.
          co_yield 0;
          // An empty ActiveWorkbook means no workbook is open, so nothing is searched.
          if (!active.Object().IsEmpty()) books.push_back(active);
        } else {
          Excel::TWorkbooks all = excel_->Workbooks();
          co_yield 0;
          const int count = all.Count();
          co_yield 0;
          for (int b = 1; b <= count; ++b) {
            books.push_back(all.Item(b));
            co_yield 0;
          }
        }
        for (Excel::TWorkbook& book : books) {
          // As the reload: a workbook with no window shown is not listed, so not searched.
          Excel::TWindows windows = book.Windows();
          co_yield 0;
          const int windowCount = windows.Count();
          co_yield 0;
          bool shown = false;
          // Stops at the first visible window; a book whose windows are all hidden is skipped.
          for (int w = 1; w <= windowCount && !shown; ++w) {
            Excel::TWindow window = windows.Item(w);
            co_yield 0;
            shown = window.Visible() != 0;
            co_yield 0;
          }
          if (!shown) continue;
          const UnicodeString bookName = book.Name();
          co_yield 0;
          Excel::TWorksheets sheets = book.WorkSheets();
          co_yield 0;
          const int count = sheets.Count();
          co_yield 0;
          for (int s = 1; s <= count; ++s) {
            Excel::TWorksheet sheet = sheets.Item(s);
            co_yield 0;
            const int visible = sheet.Visible();
            co_yield 0;
            // Only -1 counts as shown; hidden and very hidden sheets answer other values.
            if (visible != -1) continue;
            sheets_.push_back(Place{bookName, sheet.Name()});
            co_yield 0;
          }
        }
      } catch (const ApplicationBusy& e) {
        busy = true;
        failure = e.Message();
      } catch (const Exception& e) {
        failure = e.Message();
      }
      // The listing keeps no partial result, so any failure here ends the search.
      if (!failure.empty()) {
        // The listing has no sheet to skip: the search cannot go on. Gone, or not?
        if (busy) {
          Fail(failure);
          co_return;
        }
        // A second connection checks whether the application still answers. If Workbooks and Count
        // succeed, the failure is reported as Failed; otherwise the application is taken as gone.
        std::unique_ptr<TExcel> probe = TExcel::Connect();
        co_yield 0;
        bool alive = false;
        if (probe) {
          try {
            Excel::TWorkbooks books = probe->Workbooks();
            co_yield 0;
            books.Count();
            alive = true;
          } catch (const Exception&) {
          }
        }
        if (alive) {
          Fail(failure);
        } else {
          state_ = State::Disconnected;
        }
        co_return;
      }
    }

    // Built once, since the options do not change during the search.
    const std::vector<Variant> arguments = cellsearch::FindArguments(options_);
    // A workbook is looked up by name once for all its sheets: on Calc that lookup reads every
    // document's title. Its name is read again for each sheet, so one closed or saved under
    // another name since is still skipped.
    std::optional<Excel::TWorkbook> current;
    for (size_t i = 0; i < sheets_.size(); ++i) {
      // Set before any call, so SheetNumber names this sheet while it is being searched.
      sheetNumber_ = static_cast<int>(i) + 1;
      const Place place = sheets_[i];
      UnicodeString failure;
      bool busy = false;
      try {
        // On the first sheet current is empty, so sheets_[i - 1] is not read when i is 0.
        if (!current || sheets_[i - 1].book != place.book) {
          current.reset();
          Excel::TWorkbooks books = excel_->Workbooks();
          co_yield 0;
          current = books.Item(place.book);
          co_yield 0;
        } else {
          // A workbook that was renamed, or closed and replaced, reads another name here, and this
          // sheet then counts as failed.
          const bool same = current->Name() == place.book;
          co_yield 0;
          if (!same) {
            current.reset();
            throw Exception(FormatS(u"ブック「%s」は開かれていません。", {place.book}));
          }
        }
        Excel::TWorksheets sheets = current->WorkSheets();
        co_yield 0;
        Excel::TWorksheet sheet = sheets.Item(place.sheet);
        co_yield 0;
        const Variant cells = Call(sheet.Object(), u"Cells", CallKind::PropertyGet);
        co_yield 0;
        Variant hit = Call(cells, u"Find", CallKind::Method, arguments);
        co_yield 0;
        // The first hit is remembered because FindNext cycles, and coming back to it ends the
        // sheet.
        int firstColumn = 0, firstRow = 0;
        bool first = true;
        const size_t sheetStart = hits_.size();
        // FindNext goes round and comes back to the first hit.
        while (!hit.IsEmpty()) {
          Excel::TRange cell(hit);
          const int row = cell.Row();
          co_yield 0;
          const int column = cell.Column();
          co_yield 0;
          if (first) {
            firstColumn = column;
            firstRow = row;
            first = false;
          } else if (column == firstColumn && row == firstRow) {
            break;
          }
          UnicodeString text = Call(hit, u"Text", CallKind::PropertyGet).ToString();
          co_yield 0;
          // Only the top-left cell can come after the wrap: the search starts after it.
          const size_t index = column == 1 && row == 1 ? sheetStart : hits_.size();
          hits_.insert(hits_.begin() + static_cast<std::ptrdiff_t>(index),
                       CellSearchHit{place.book, place.sheet, column, row, std::move(text)});
          if (OnHit) OnHit(index);
          // Reaching kMaxHits ends the whole search, not just this sheet.
          if (hits_.size() >= kMaxHits) {
            state_ = State::Capped;
            co_return;
          }
          // FindNext takes the previous hit as its After argument.
          hit = Call(cells, u"FindNext", CallKind::Method, {hit});
          co_yield 0;
        }
      } catch (const ApplicationBusy& e) {
        busy = true;
        failure = e.Message();
      } catch (const Exception& e) {
        failure = e.Message();
      }
      if (failure.empty()) continue;
      // Dropped so that the next sheet looks up its workbook afresh.
      current.reset();
      if (busy) {
        Fail(failure);
        co_return;
      }

      // Closed, renamed, or gone with the application: a connection of its own tells which.
      std::unique_ptr<TExcel> probe = TExcel::Connect();
      co_yield 0;
      if (!probe) {
        state_ = State::Disconnected;
        co_return;
      }
      // Starts at NoBook, so a probe that finds no workbook of that name reports NoBook.
      enum class Found { Sheet, NoSheet, NoBook } found = Found::NoBook;
      UnicodeString probeFailure;
      bool probeBusy = false;
      try {
        Excel::TWorkbooks books = probe->Workbooks();
        co_yield 0;
        const int count = books.Count();
        co_yield 0;
        // The loops stop as soon as the book, and then the sheet, is found.
        for (int b = 1; b <= count && found == Found::NoBook; ++b) {
          Excel::TWorkbook book = books.Item(b);
          co_yield 0;
          const bool same = book.Name() == place.book;
          co_yield 0;
          if (!same) continue;
          found = Found::NoSheet;
          Excel::TWorksheets sheets = book.WorkSheets();
          co_yield 0;
          const int sheetCount = sheets.Count();
          co_yield 0;
          for (int s = 1; s <= sheetCount && found == Found::NoSheet; ++s) {
            Excel::TWorksheet sheet = sheets.Item(s);
            co_yield 0;
            if (sheet.Name() == place.sheet) found = Found::Sheet;
            co_yield 0;
          }
        }
      } catch (const ApplicationBusy& e) {
        probeBusy = true;
        probeFailure = e.Message();
      } catch (const Exception& e) {
        probeFailure = e.Message();
      }
      if (!probeFailure.empty()) {
        // What failed once fails again: the application has gone.
        if (probeBusy) {
          Fail(probeFailure);
        } else {
          state_ = State::Disconnected;
        }
        co_return;
      }
      switch (found) {
        case Found::NoBook:
          // Each closed workbook is listed once, however many of its sheets were skipped.
          if (std::find(closedBooks_.begin(), closedBooks_.end(), place.book) == closedBooks_.end())
            closedBooks_.push_back(place.book);
          notes_.push_back(FormatS(u"ブック「%s」が閉じられたため、シート「%s」を飛ばしました。",
                                   {place.book, place.sheet}));
          break;
        case Found::NoSheet:
          notes_.push_back(
              FormatS(u"シート「%s」が見つからないため、飛ばしました。", {place.sheet}));
          break;
        case Found::Sheet:
          // The sheet still exists, so the original failure text goes into the note.
          notes_.push_back(FormatS(u"シート「%s」を飛ばしました。（%s）", {place.sheet, failure}));
          break;
      }
    }
  } catch (...) {
    // Exceptions raised outside the guarded blocks, such as while building the arguments or
    // connecting the probe, end here for Step to rethrow.
    error_ = std::current_exception();
  }
}
