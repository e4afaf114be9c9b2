/*
 * Turns the active cell's external address into a place and keeps two lists of places, newest
 * first. NoteJump records where a jump started and empties the forward list. Step takes places
 * from one list until one can be reached, then puts the current place on the other list.
 */
#include "app/JumpHistory.h"

#include "base/Exception.h"
#include "bookmarks/CsvUtility.h"
#include "excel/Excel.h"

std::optional<TJumpPlace> ParseExternalAddress(std::u16string_view text) {
  // The cell part never holds "!", so the last one ends the sheet reference.
  const size_t bang = text.rfind(u'!');
  if (bang == std::u16string_view::npos) return std::nullopt;
  std::u16string_view ref = text.substr(0, bang);
  std::u16string_view cell = text.substr(bang + 1);
  // A range answers "$A$1:$B$2"; its first cell stands for it.
  cell = cell.substr(0, cell.find(u':'));

  UnicodeString unquoted;
  if (ref.size() >= 2 && ref.front() == u'\'' && ref.back() == u'\'') {
    ref = ref.substr(1, ref.size() - 2);
    for (size_t i = 0; i < ref.size(); ++i) {
      unquoted += ref[i];
      // Inside a quoted reference a doubled quote stands for one quote.
      if (ref[i] == u'\'' && i + 1 < ref.size() && ref[i + 1] == u'\'') ++i;
    }
  } else {
    unquoted = UnicodeString(ref);
  }
  // Sheet names cannot hold "]", so the last one ends the workbook's name, which may hold any.
  const size_t close = unquoted.rfind(u']');
  // A close below 2 means "[]" with an empty workbook name, or no leading "[" before it.
  if (unquoted.empty() || unquoted.front() != u'[' || close == UnicodeString::npos || close < 2)
    return std::nullopt;
  TJumpPlace place;
  place.book = unquoted.substr(1, close - 1);
  place.sheet = unquoted.substr(close + 1);
  if (place.sheet.empty()) return std::nullopt;

  UnicodeString letters, digits;
  for (const char16_t c : cell) {
    if (c == u'$') continue;
    // Letters must all come before the first digit, and lowercase or any other character rejects
    // the address.
    if (c >= u'A' && c <= u'Z' && digits.empty()) {
      letters += c;
    } else if (c >= u'0' && c <= u'9' && !letters.empty()) {
      digits += c;
    } else {
      return std::nullopt;
    }
  }
  // Seven digits at most keep the row within int before it is built.
  if (letters.empty() || digits.empty() || digits.size() > 7) return std::nullopt;
  const int column = TCsvUtility::ColumnLettersToIndex(letters);
  if (column < 0) return std::nullopt;
  place.column = column + 1;
  place.row = 0;
  for (const char16_t c : digits) place.row = place.row * 10 + (c - u'0');
  if (place.row < 1) return std::nullopt;
  return place;
}

std::optional<TJumpPlace> ReadPlace(TExcel& excel) {
  try {
    return ParseExternalAddress(excel.ActiveCell().ExternalAddress());
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// A place equal to the newest one is not stored twice; past kMaxPlaces the oldest goes.
void TJumpHistory::PushNewest(std::deque<TJumpPlace>& list, const TJumpPlace& place) {
  if (!list.empty() && list.front() == place) return;
  list.push_front(place);
  if (list.size() > kMaxPlaces) list.pop_back();
}

void TJumpHistory::NoteJump(const std::optional<TJumpPlace>& from) {
  if (from) PushNewest(back_, *from);
  // A fresh jump makes the forward places meaningless.
  forward_.clear();
}

TJumpHistory::StepResult TJumpHistory::Step(Direction direction,
                                            const std::optional<TJumpPlace>& here,
                                            const std::function<Reach(const TJumpPlace&)>& reach) {
  std::deque<TJumpPlace>& from = direction == Direction::Back ? back_ : forward_;
  std::deque<TJumpPlace>& to = direction == Direction::Back ? forward_ : back_;
  StepResult result;
  while (!from.empty()) {
    const TJumpPlace place = from.front();
    // Already there: going to it again would look like nothing happened.
    if (here && *here == place) {
      from.pop_front();
      continue;
    }
    // A gone place is dropped for good and counted, and the loop tries the next one.
    if (reach(place) == Reach::Gone) {
      from.pop_front();
      ++result.skipped;
      continue;
    }
    from.pop_front();
    // The current place moves to the other list only when a place was reached.
    if (here) PushNewest(to, *here);
    result.reached = true;
    break;
  }
  return result;
}
