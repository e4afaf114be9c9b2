// The workbook paths kept with bookmarks: a section of their own, so a file without paths stays
// byte for byte what it was and a version without paths still reads the bookmarks.
#include <gtest/gtest.h>

#include "settings/Config.h"
#include "support/AutomationServer.h"
#include "support/TestHelpers.h"

using namespace kestrine::test;

namespace {

struct ConfigBookmarkPathTest : ::testing::Test {
  ScopedAnsiCodec utf8{MakeUtf8Codec()};
  ScopedConfigHome home;
  UnicodeString name = TConfig::GetFileName();
  std::filesystem::path path = PathOf(name);

  static TBookmarkItem* Add(TConfig& c, const UnicodeString& book, const UnicodeString& sheet) {
    c.Bookmarks.push_back(std::make_unique<TBookmarkItem>(u"", book, sheet, 2, 9));
    return c.Bookmarks.back().get();
  }
};

TEST_F(ConfigBookmarkPathTest, NoPathKnownLeavesTheFileAsItWas) {
  {
    TConfig config;
    Add(config, u"A.xlsx", u"S");
    Add(config, u"B.xlsx", u"T");
    config.Save(name);
  }
  const std::string before = ReadBytes(path);
  EXPECT_EQ(before.find("BOOKMARKPATH"), std::string::npos);
  // A workbook never saved gives no path: setting an empty one changes nothing.
  TConfig config;
  config.Load(name);
  config.SetBookmarkPath(config.Bookmarks[0].get(), u"");
  config.Save(name);
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(ConfigBookmarkPathTest, PathsComeBackWithTheirBookmarks) {
  const UnicodeString paths[] = {
      u"C:\\Users\\山田 太郎\\Documents\\売上, 2024年.xlsx",
      u"/home/user/My Files/\"quoted\" book.ods",
      u"",
  };
  {
    TConfig config;
    for (const char16_t* book : {u"売上, 2024年.xlsx", u"\"quoted\" book.ods", u"Book1"}) {
      Add(config, book, u"シート 1");
    }
    for (size_t i = 0; i < 3; ++i) config.SetBookmarkPath(config.Bookmarks[i].get(), paths[i]);
    config.Save(name);
  }
  const std::string file = ReadBytes(path);
  // The bookmarks' own section is what a version without paths writes.
  EXPECT_NE(file.find("[BOOKMARK]\r\nCount=3\r\nItem0=,\"売上, 2024年.xlsx\",\"シート 1\",2,9\r\n"),
            std::string::npos);
  EXPECT_NE(file.find("[BOOKMARKPATH]\r\nCount=3\r\n"), std::string::npos);

  TConfig config;
  config.Load(name);
  ASSERT_EQ(config.Bookmarks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(U8(config.GetBookmarkPath(config.Bookmarks[i].get())), U8(paths[i])) << i;
  }
}

TEST_F(ConfigBookmarkPathTest, APathFollowsOnlyItsOwnWorkbook) {
  std::filesystem::create_directories(path.parent_path());
  // As a version without paths leaves the file after deleting the first of two bookmarks: the
  // bookmarks renumbered, the paths' section untouched.
  WriteBytes(path,
             "[BOOKMARK]\r\nCount=1\r\nItem0=,B.xlsx,T,0,0\r\nItem1=,B.xlsx,T,0,0\r\n\r\n"
             "[BOOKMARKPATH]\r\nCount=2\r\nItem0=A.xlsx,C:\\a\\A.xlsx\r\n"
             "Item1=B.xlsx,C:\\b\\B.xlsx\r\n\r\n");
  TConfig config;
  config.Load(name);
  ASSERT_EQ(config.Bookmarks.size(), 1u);
  EXPECT_EQ(config.GetBookmarkPath(config.Bookmarks[0].get()), u"");

  // Setting it again and saving rewrites the section in the bookmarks' numbering.
  config.SetBookmarkPath(config.Bookmarks[0].get(), u"C:\\b\\B.xlsx");
  config.Save(name);
  EXPECT_NE(ReadBytes(path).find("[BOOKMARKPATH]\r\nCount=1\r\nItem0=B.xlsx,C:\\b\\B.xlsx\r\n"),
            std::string::npos);
}

TEST_F(ConfigBookmarkPathTest, ABookmarkThatLeftTheListTakesItsPathAlong) {
  TConfig config;
  Add(config, u"A.xlsx", u"S");
  config.SetBookmarkPath(config.Bookmarks[0].get(), u"/a/A.xlsx");
  config.Bookmarks.clear();
  // A new item may get the old one's address; it must not inherit the path.
  TBookmarkItem* added = Add(config, u"A.xlsx", u"S");
  config.SetBookmarkPath(added, u"");
  EXPECT_EQ(config.GetBookmarkPath(added), u"");
}

TEST_F(ConfigBookmarkPathTest, HistoryHotKeysWrittenOnlyOnceSet) {
  TConfig config;
  config.SetHistoryHotKeys({});
  config.Save(name);
  EXPECT_EQ(ReadBytes(path).find("BACKFORWARD"), std::string::npos);

  config.SetHistoryHotKeys({true, 80, false, 40});
  config.Save(name);
  EXPECT_NE(ReadBytes(path).find("[BACKFORWARD]\r\nBackUseHotKey=1\r\nBackHotKeyCodeIndex=0\r\n"
                                 "ForwardUseHotKey=0\r\nForwardHotKeyCodeIndex=40\r\n"),
            std::string::npos);
  TConfig read;
  read.Load(name);
  EXPECT_TRUE(read.GetHistoryHotKeys() == (TConfig::THistoryHotKeys{true, 0, false, 40}));
}

}  // namespace
