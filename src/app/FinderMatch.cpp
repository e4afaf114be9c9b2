/*
 * Folds names and queries into one form so that width, case and kana script do not matter, then
 * ranks the finder's rows against the folded words. FoldForSearch applies NFKC, case folding and a
 * hiragana-to-katakana shift. SearchWords splits a folded query at blanks. MakeFinderKey folds
 * each row's texts once, when the rows are built. RankMatches keeps only the keys that contain
 * every word and orders them by group.
 */
#include "app/FinderMatch.h"

namespace kestrine::app {

namespace {

constexpr char16_t kHiraganaFirst = 0x3041, kHiraganaLast = 0x3096;
// ゝ and ゞ, the hiragana iteration marks, have katakana twins at the same distance.
constexpr char16_t kIterationFirst = 0x309D, kIterationLast = 0x309E;
// Katakana lies 0x60 above hiragana, so し (U+3057) becomes シ (U+30B7).
constexpr char16_t kKatakanaOffset = 0x60;

}  // namespace

QString FoldForSearch(const QString& text) {
  QString folded = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
  for (QChar& c : folded) {
    const char16_t u = c.unicode();
    if ((u >= kHiraganaFirst && u <= kHiraganaLast) ||
        (u >= kIterationFirst && u <= kIterationLast)) {
      c = QChar(static_cast<char16_t>(u + kKatakanaOffset));
    }
  }
  return folded;
}

QStringList SearchWords(const QString& query) {
  // NFKC turns the full-width blank into a plain one.
  const QString folded = FoldForSearch(query);
  QStringList words;
  qsizetype start = -1;
  // Running one step past the end treats the end as a blank, which closes the last word; "ab  c"
  // gives "ab" and "c", and a run of blanks yields no empty word.
  for (qsizetype i = 0; i <= folded.size(); ++i) {
    const bool blank = i == folded.size() || folded.at(i).isSpace();
    if (blank && start >= 0) {
      words.append(folded.mid(start, i - start));
      start = -1;
    } else if (!blank && start < 0) {
      start = i;
    }
  }
  return words;
}

FinderKey MakeFinderKey(bool bookmark, const QString& text, const QString& book) {
  FinderKey key;
  key.bookmark = bookmark;
  key.text = FoldForSearch(text);
  if (!book.isEmpty()) {
    key.sheet = key.text;
    // A line break between the names: no word runs from the workbook's into the sheet's.
    key.text = FoldForSearch(book) + QLatin1Char('\n') + key.text;
  }
  return key;
}

std::vector<int> RankMatches(const std::vector<FinderKey>& keys, const QStringList& words) {
  std::vector<int> bookmarks, leading, rest, hiddenLeading, hiddenRest;
  if (words.isEmpty()) return {};
  const QString& first = words.front();
  for (size_t i = 0; i < keys.size(); ++i) {
    const FinderKey& key = keys[i];
    bool all = true;
    for (const QString& word : words) {
      if (!key.text.contains(word)) {
        all = false;
        break;
      }
    }
    if (!all) continue;
    const int index = static_cast<int>(i);
    // A bookmark goes first whatever its other flags; the hidden flag only splits the sheet rows.
    if (key.bookmark) {
      bookmarks.push_back(index);
    } else if (key.sheet.startsWith(first)) {
      (key.hidden ? hiddenLeading : leading).push_back(index);
    } else {
      (key.hidden ? hiddenRest : rest).push_back(index);
    }
  }
  // The other groups follow the bookmarks in rank order, and each keeps the keys' order.
  for (const auto* group : {&leading, &rest, &hiddenLeading, &hiddenRest})
    bookmarks.insert(bookmarks.end(), group->begin(), group->end());
  return bookmarks;
}

}  // namespace kestrine::app
