#pragma once
// Whether a hotkey would take a combination another of the program's hotkeys holds.
#include <algorithm>
#include <vector>

// `index` a hotkey table index; `others` the indices of the program's other hotkeys in use.
inline bool HotKeyClashes(int index, const std::vector<int>& others) {
  return std::find(others.begin(), others.end(), index) != others.end();
}
