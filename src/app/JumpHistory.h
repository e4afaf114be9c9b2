#pragma once
// Back and forward across the program's jumps: where the user was before each jump, kept in
// memory only. Qt-free, so its rules are tested without a window.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

#include "base/UnicodeString.h"

class TExcel;

// A place in the spreadsheet; column and row 1-based.
struct TJumpPlace {
  UnicodeString book, sheet;
  int column = 1, row = 1;
  bool operator==(const TJumpPlace&) const = default;
};

// The place from the answer of Address(External): "[Book.xlsx]Sheet1!$C$10" or
// "'[Book 1.xlsx]Sheet 1'!$C$10". Nothing when the text is not of that form.
std::optional<TJumpPlace> ParseExternalAddress(std::u16string_view text);

// Where the user is, read on the jump's own connection in two calls (the active cell and its
// external address). Best effort: any failure (no workbook, a chart sheet, a busy
// application) gives nothing.
std::optional<TJumpPlace> ReadPlace(TExcel& excel);

class TJumpHistory {
 public:
  static constexpr size_t kMaxPlaces = 50;
  enum class Direction { Back, Forward };
  enum class Reach { Reached, Gone };

  // A new jump leaves `from`: it goes onto the back list unless it is the newest place there
  // already, and the forward list empties. An unknown place adds nothing.
  void NoteJump(const std::optional<TJumpPlace>& from);

  struct StepResult {
    bool reached = false;
    int skipped = 0;  // places found gone and dropped on the way
  };
  // One step in `direction`: `reach` is tried on the newest place of that list. A place it finds
  // gone is dropped and the next is tried; once one is reached, `here` (when known) goes onto
  // the other list. When `reach` throws, the place stays where it was and the exception goes
  // on to the caller.
  StepResult Step(Direction direction, const std::optional<TJumpPlace>& here,
                  const std::function<Reach(const TJumpPlace&)>& reach);

  // Newest first.
  const std::deque<TJumpPlace>& BackPlaces() const { return back_; }
  const std::deque<TJumpPlace>& ForwardPlaces() const { return forward_; }

 private:
  static void PushNewest(std::deque<TJumpPlace>& list, const TJumpPlace& place);
  std::deque<TJumpPlace> back_, forward_;
};
