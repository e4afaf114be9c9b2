#pragma once
#include <algorithm>
#include <vector>

// Whether the combination at `index` is already one of `others`: the indices of the program's
// other hotkeys that are switched on. One combination serves one hotkey only.
inline bool HotKeyClashes(int index, const std::vector<int>& others) {
  return std::find(others.begin(), others.end(), index) != others.end();
}
