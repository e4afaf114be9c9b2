#pragma once
#include <map>
#include <memory>
#include <vector>

#include "base/UnicodeString.h"
#include "bookmarks/BookmarkItem.h"

// Every setting and the bookmark list, kept in one INI file.
class TConfig {
 public:
  TConfig();
  ~TConfig();
  TConfig(const TConfig&) = delete;
  TConfig& operator=(const TConfig&) = delete;

  bool WindowPositionRestore;
  struct {
    int Left, Top, Width, Height;
  } WindowPosition;
  bool ShowStayOnTop, InTaskTray, UseHotKey;
  std::vector<std::unique_ptr<TBookmarkItem>> Bookmarks;

  int GetWindowState() const { return windowState_; }
  void SetWindowState(int value);
  int GetHotKeyCodeIndex() const { return hotKeyCodeIndex_; }
  void SetHotKeyCodeIndex(int value);
  void ClearBookmarks();

  // The sheet finder's own hotkey. Its section is written only once it has been set to other
  // values or was read from the file, so a default file keeps its lines.
  bool GetFinderUseHotKey() const { return finderUseHotKey_; }
  int GetFinderHotKeyCodeIndex() const { return finderHotKeyCodeIndex_; }
  // The index goes through the same range rule as SetHotKeyCodeIndex.
  void SetFinderHotKey(bool use, int index);

  // Back and forward's global hotkeys, in a section written only once one is set.
  struct THistoryHotKeys {
    bool backUse = false;
    int backIndex = 27;  // Ctrl+Alt+B
    bool forwardUse = false;
    int forwardIndex = 39;  // Ctrl+Alt+N
    bool operator==(const THistoryHotKeys&) const = default;
  };
  const THistoryHotKeys& GetHistoryHotKeys() const { return historyHotKeys_; }
  // Indices through the same range rule as SetHotKeyCodeIndex.
  void SetHistoryHotKeys(THistoryHotKeys keys);

  // The full path of a bookmark's workbook, empty when unknown; kept in a section of its own,
  // written only while a path is known or the file already has the section.
  UnicodeString GetBookmarkPath(const TBookmarkItem* item) const;
  void SetBookmarkPath(const TBookmarkItem* item, const UnicodeString& path);

  // The cell search's own hotkey, kept the same way in a section of its own.
  bool GetCellSearchUseHotKey() const { return cellSearchUseHotKey_; }
  int GetCellSearchHotKeyCodeIndex() const { return cellSearchHotKeyCodeIndex_; }
  void SetCellSearchHotKey(bool use, int index);

  static UnicodeString GetFileName();
  void Load(const UnicodeString& fileName);
  void Save(const UnicodeString& fileName);

 private:
  int windowState_;
  int hotKeyCodeIndex_;
  bool finderUseHotKey_;
  int finderHotKeyCodeIndex_;
  bool finderStored_;
  THistoryHotKeys historyHotKeys_;
  bool historyStored_ = false;
  std::map<const TBookmarkItem*, UnicodeString> bookmarkPaths_;
  bool bookmarkPathsStored_ = false;
  bool cellSearchUseHotKey_ = false;
  int cellSearchHotKeyCodeIndex_;
  bool cellSearchStored_ = false;
};
