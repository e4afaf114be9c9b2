/*
 * Loads and saves TConfig from one INI file, clamping every hotkey index and the window state on
 * the way in. Load reads STARTUP, then the finder, history and cell-search sections, each only
 * when the file holds a key there, then the bookmarks with any workbook path kept beside them.
 * Paths live in a map keyed by the item's address, so they last only while the item stays in
 * Bookmarks. Save writes the same sections back, the optional ones only once their Stored flag is
 * set, and ends with UpdateFile.
 */
#include "settings/Config.h"

#include <algorithm>
#include <set>

#include "base/Notice.h"
#include "hotkey/HotKeyCode.h"
#include "platform/Platform.h"
#include "settings/MemIniFile.h"
#include "settings/ShellFolder.h"

namespace platform = kestrine::platform;

namespace {

// Load and Save must name sections through these same constants, since whether an optional section
// exists decides whether it is read at all.
const UnicodeString kSystem = u"SYSTEM";
const UnicodeString kStartup = u"STARTUP";
const UnicodeString kBookmark = u"BOOKMARK";
const UnicodeString kFinder = u"FINDER";
const UnicodeString kHistory = u"BACKFORWARD";
const UnicodeString kBookmarkPath = u"BOOKMARKPATH";
// Ctrl+Alt+F: "F" for find, and clear of the other hotkey's default, Ctrl+A.
constexpr int kFinderHotKeyDefault = 31;
const UnicodeString kCellSearch = u"CELLSEARCH";
// Ctrl+Alt+S: "S" for search, beside the finder's Ctrl+Alt+F.
constexpr int kCellSearchHotKeyDefault = 44;

// Any index outside 0 to kCount - 1 becomes 0: -1 and kCount both give 0, while 5 stays 5. The
// unsigned cast is reached only after the sign test.
int HotKeyIndexInRange(int value) {
  return (value >= 0 && static_cast<unsigned int>(value) < THotKeyCode::kCount) ? value : 0;
}

// For example 3 gives "Item3"; BOOKMARK and BOOKMARKPATH use the same keys, which is how a path
// finds its bookmark.
UnicodeString ItemKey(long long index) { return u"Item" + kestrine::IntToStr(index); }

// The indices below `count` for which the section can hold an "Item" key. Reading only these
// gives the same list as trying every index, without looping two billion times on a hostile
// "Count".
std::vector<long long> ItemIndices(const TMemIniFile& ini, int count) {
  std::set<long long> indices;
  for (const UnicodeString& key : ini.ReadSectionKeys(kBookmark)) {
    const UnicodeString upper = platform::UpperCase(key);
    // Matched case-blind; 5 to 14 characters means ITEM plus 1 to 10 digits, so the value stays
    // below 10^10 and the sum below cannot overflow a long long.
    if (upper.size() < 5 || upper.size() > 14 || upper.compare(0, 4, u"ITEM") != 0) continue;
    const std::u16string_view digits = std::u16string_view(upper).substr(4);
    if (!std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
      continue;
    if (digits.size() > 1 && digits[0] == u'0') continue;  // "Item%d" never has leading zeros
    long long value = 0;
    for (const char16_t c : digits) value = value * 10 + (c - u'0');
    // Example: keys Count, Item0, Item07, Item2 and Item5 with Count 3 give {0, 2}, as Item07
    // fails the leading-zero test and 5 is not below 3. The set drops duplicates and hands the
    // indices back ascending; a Count of 0 or less yields none.
    if (value < count) indices.insert(value);
  }
  return {indices.begin(), indices.end()};
}

}  // namespace

// WindowPosition is laid out Left, Top, Width, Height, so 236 and 320 are the default width and
// height, the same values Load falls back to.
TConfig::TConfig()
    : WindowPositionRestore(false),
      WindowPosition{0, 0, 236, 320},
      ShowStayOnTop(false),
      InTaskTray(false),
      UseHotKey(false),
      windowState_(0),
      hotKeyCodeIndex_(0),
      finderUseHotKey_(false),
      finderHotKeyCodeIndex_(kFinderHotKeyDefault),
      finderStored_(false),
      cellSearchHotKeyCodeIndex_(kCellSearchHotKeyDefault) {}

TConfig::~TConfig() { ClearBookmarks(); }

void TConfig::SetWindowState(int value) {
  // The unsigned cast makes any negative value huge, so one test keeps only 0, 1 and 2: -1 and 3
  // both store 0.
  windowState_ = static_cast<unsigned int>(value) <= 2 ? value : 0;
}

void TConfig::SetHotKeyCodeIndex(int value) {
  hotKeyCodeIndex_ = HotKeyIndexInRange(value);
}

void TConfig::SetFinderHotKey(bool use, int index) {
  index = HotKeyIndexInRange(index);
  // Values equal to those already held leave finderStored_ as it was, so confirming the defaults
  // adds no FINDER section; once true, the flag stays true.
  if (use == finderUseHotKey_ && index == finderHotKeyCodeIndex_) return;
  finderUseHotKey_ = use;
  finderHotKeyCodeIndex_ = index;
  finderStored_ = true;
}

void TConfig::SetHistoryHotKeys(THistoryHotKeys keys) {
  keys.backIndex = HotKeyIndexInRange(keys.backIndex);
  keys.forwardIndex = HotKeyIndexInRange(keys.forwardIndex);
  // Compared after clamping: an incoming backIndex of -1 becomes 0 and, if 0 is already held with
  // the rest equal, marks nothing for writing.
  if (keys == historyHotKeys_) return;
  historyHotKeys_ = keys;
  historyStored_ = true;
}

UnicodeString TConfig::GetBookmarkPath(const TBookmarkItem* item) const {
  const auto found = bookmarkPaths_.find(item);
  return found == bookmarkPaths_.end() ? UnicodeString() : found->second;
}

void TConfig::SetBookmarkPath(const TBookmarkItem* item, const UnicodeString& path) {
  // Items that left the list: a new item could get one's address.
  std::erase_if(bookmarkPaths_, [this](const auto& entry) {
    return std::none_of(Bookmarks.begin(), Bookmarks.end(),
                        [&](const auto& bookmark) { return bookmark.get() == entry.first; });
  });
  // Pruning comes first, so a stale entry sitting at this item's reused address is gone before its
  // own path is set; an empty path removes the entry instead of storing an empty string.
  if (path.empty()) {
    bookmarkPaths_.erase(item);
  } else {
    bookmarkPaths_[item] = path;
  }
}

void TConfig::SetCellSearchHotKey(bool use, int index) {
  index = HotKeyIndexInRange(index);
  if (use == cellSearchUseHotKey_ && index == cellSearchHotKeyCodeIndex_) return;
  cellSearchUseHotKey_ = use;
  cellSearchHotKeyCodeIndex_ = index;
  cellSearchStored_ = true;
}

// Paths go with the list, as no key left in the map would name a live item.
void TConfig::ClearBookmarks() {
  Bookmarks.clear();
  bookmarkPaths_.clear();
}

UnicodeString TConfig::GetFileName() {
  const char16_t sep = platform::PathSeparator();
  UnicodeString path = TSpecialFolder::GetPath(TSpecialFolder::kAppData);
  // A separator is added unless one already ends the folder; an empty folder path leaves the
  // result starting with a separator.
  if (path.empty() || path.back() != sep) path += sep;
  for (const char16_t* part : {u"Quorvane", u"Kestrine"}) path += UnicodeString(part) + sep;
  return path + u"Kestrine.ini";
}

void TConfig::Load(const UnicodeString& fileName) {
  auto ini = std::make_unique<TMemIniFile>(fileName);
  WindowPositionRestore = ini->ReadBool(kStartup, u"WindowPositionRestore", false);
  WindowPosition.Left = ini->ReadInteger(kStartup, u"WindowPositionLeft", 0);
  // The keys say Right and Bottom but hold the width and height; Save writes them under the same
  // names.
  WindowPosition.Width = ini->ReadInteger(kStartup, u"WindowPositionRight", 236);
  WindowPosition.Top = ini->ReadInteger(kStartup, u"WindowPositionTop", 0);
  WindowPosition.Height = ini->ReadInteger(kStartup, u"WindowPositionBottom", 320);
  SetWindowState(ini->ReadInteger(kStartup, u"WindowState", 0));
  ShowStayOnTop = ini->ReadBool(kStartup, u"ShowStayOnTop", false);
  InTaskTray = ini->ReadBool(kStartup, u"InTaskTray", false);
  UseHotKey = ini->ReadBool(kStartup, u"UseHotKey", false);
  SetHotKeyCodeIndex(ini->ReadInteger(kStartup, u"HotKeyCodeIndex", 0));

  // Read only when the section has a key, any key; otherwise the current values and the Stored
  // flag stay as they were.
  if (!ini->ReadSectionKeys(kFinder).empty()) {
    finderUseHotKey_ = ini->ReadBool(kFinder, u"UseHotKey", false);
    finderHotKeyCodeIndex_ =
        HotKeyIndexInRange(ini->ReadInteger(kFinder, u"HotKeyCodeIndex", kFinderHotKeyDefault));
    finderStored_ = true;
  }

  if (!ini->ReadSectionKeys(kHistory).empty()) {
    historyHotKeys_.backUse = ini->ReadBool(kHistory, u"BackUseHotKey", false);
    historyHotKeys_.backIndex = HotKeyIndexInRange(
        ini->ReadInteger(kHistory, u"BackHotKeyCodeIndex", THistoryHotKeys().backIndex));
    historyHotKeys_.forwardUse = ini->ReadBool(kHistory, u"ForwardUseHotKey", false);
    historyHotKeys_.forwardIndex = HotKeyIndexInRange(
        ini->ReadInteger(kHistory, u"ForwardHotKeyCodeIndex", THistoryHotKeys().forwardIndex));
    historyStored_ = true;
  }
  // Only ever turned on: once a file has had the section, later saves keep writing it.
  bookmarkPathsStored_ = bookmarkPathsStored_ || !ini->ReadSectionKeys(kBookmarkPath).empty();
  if (!ini->ReadSectionKeys(kCellSearch).empty()) {
    cellSearchUseHotKey_ = ini->ReadBool(kCellSearch, u"UseHotKey", false);
    cellSearchHotKeyCodeIndex_ = HotKeyIndexInRange(
        ini->ReadInteger(kCellSearch, u"HotKeyCodeIndex", kCellSearchHotKeyDefault));
    cellSearchStored_ = true;
  }

  const int count = ini->ReadInteger(kBookmark, u"Count", 0);
  // Only indices below Count that have an Item key, in ascending order; an entry LoadFromIni
  // rejects is skipped, so gaps close up and Save numbers the list from 0 again.
  for (const long long i : ItemIndices(*ini, count)) {
    if (auto item = TBookmarkItem::LoadFromIni(ini.get(), kBookmark, ItemKey(i))) {
      // The path is taken only for the same workbook name: a version without paths may have
      // renumbered the bookmarks since.
      const std::vector<UnicodeString> path = TBookmarkItem::SplitCommaText(
          ini->ReadString(kBookmarkPath, ItemKey(i), UnicodeString()));
      // The BOOKMARKPATH value splits into a book name and a path, used only with at least two
      // fields, a matching BookName and a non-empty path. The path is keyed by the item's address
      // before the item moves into Bookmarks, and moving the unique_ptr keeps that address.
      if (path.size() >= 2 && path[0] == item->BookName && !path[1].empty())
        bookmarkPaths_[item.get()] = path[1];
      Bookmarks.push_back(std::move(item));
    }
  }
}

void TConfig::Save(const UnicodeString& fileName) {
  const auto slash = fileName.find_last_of(platform::PathSeparator());
  const UnicodeString dir = slash == UnicodeString::npos ? UnicodeString() : fileName.substr(0, slash);
  // With no separator in the name, dir stays empty and no folder is made; if one cannot be made,
  // the user is warned and nothing is written.
  if (!dir.empty() && !platform::DirectoryExists(dir) && !platform::ForceDirectories(dir)) {
    kestrine::ShowWarning(u"設定ファイルを保存するためのフォルダの作成に失敗しました。");
    return;
  }
  auto ini = std::make_unique<TMemIniFile>(fileName);
  ini->WriteInteger(kSystem, u"Version", 0);
  ini->WriteBool(kStartup, u"WindowPositionRestore", WindowPositionRestore);
  ini->WriteInteger(kStartup, u"WindowPositionLeft", WindowPosition.Left);
  ini->WriteInteger(kStartup, u"WindowPositionRight", WindowPosition.Width);
  ini->WriteInteger(kStartup, u"WindowPositionTop", WindowPosition.Top);
  ini->WriteInteger(kStartup, u"WindowPositionBottom", WindowPosition.Height);
  ini->WriteInteger(kStartup, u"WindowState", GetWindowState());
  ini->WriteBool(kStartup, u"ShowStayOnTop", ShowStayOnTop);
  ini->WriteBool(kStartup, u"InTaskTray", InTaskTray);
  ini->WriteBool(kStartup, u"UseHotKey", UseHotKey);
  ini->WriteInteger(kStartup, u"HotKeyCodeIndex", GetHotKeyCodeIndex());
  // Items go out as Item0 onwards, whatever keys they were read from; this Count bounds what Load
  // will read back.
  ini->WriteInteger(kBookmark, u"Count", static_cast<int>(Bookmarks.size()));
  for (size_t i = 0; i < Bookmarks.size(); ++i) {
    Bookmarks[i]->SaveToIni(ini.get(), kBookmark, ItemKey(static_cast<long long>(i)));
  }
  if (finderStored_) {
    ini->WriteBool(kFinder, u"UseHotKey", finderUseHotKey_);
    ini->WriteInteger(kFinder, u"HotKeyCodeIndex", finderHotKeyCodeIndex_);
  }
  if (historyStored_) {
    const THistoryHotKeys& keys = historyHotKeys_;
    ini->WriteBool(kHistory, u"BackUseHotKey", keys.backUse);
    ini->WriteInteger(kHistory, u"BackHotKeyCodeIndex", keys.backIndex);
    ini->WriteBool(kHistory, u"ForwardUseHotKey", keys.forwardUse);
    ini->WriteInteger(kHistory, u"ForwardHotKeyCodeIndex", keys.forwardIndex);
  }
  if (cellSearchStored_) {
    ini->WriteBool(kCellSearch, u"UseHotKey", cellSearchUseHotKey_);
    ini->WriteInteger(kCellSearch, u"HotKeyCodeIndex", cellSearchHotKeyCodeIndex_);
  }
  // Keyed like the bookmarks, each with its workbook's name, so an older version that renumbers
  // them leaves paths that no longer match rather than wrong ones. Keys past Count are stale.
  const bool anyPath = std::any_of(Bookmarks.begin(), Bookmarks.end(), [this](const auto& b) {
    return !GetBookmarkPath(b.get()).empty();
  });
  // Written when a bookmark has a path, when the section was met before, or when the file already
  // holds it. Every index gets a value, empty where no path is known, so whatever an earlier save
  // left at that index is overwritten.
  if (anyPath || bookmarkPathsStored_ || !ini->ReadSectionKeys(kBookmarkPath).empty()) {
    ini->WriteInteger(kBookmarkPath, u"Count", static_cast<int>(Bookmarks.size()));
    for (size_t i = 0; i < Bookmarks.size(); ++i) {
      const UnicodeString path = GetBookmarkPath(Bookmarks[i].get());
      ini->WriteString(kBookmarkPath, ItemKey(static_cast<long long>(i)),
                       path.empty() ? UnicodeString()
                                    : TBookmarkItem::JoinCommaText({Bookmarks[i]->BookName, path}));
    }
    // From here on the section is always written, so paths removed later are blanked in the file
    // too.
    bookmarkPathsStored_ = true;
  }
  ini->UpdateFile();
}
