// The cell search against a real office (4 documents x 10 sheets x 10,000 filled cells): the
// search window's whole run from the event loop against a minimal UNO client that runs the same
// searches directly (descriptor, findAll, the text of every hit). Also the event loop's longest
// gap during the search, against the longest single call that search made (one step of it: one
// call through the automation link, which for Calc's Find is the descriptor's set-up and
// findAll), and how soon Escape stops it.
// With --screenshot FILE it saves the window with hits from three workbooks.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include "Office.h"
#include "app/Application.h"
#include "app/FormCellSearch.h"

namespace css = ::com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using Clock = std::chrono::steady_clock;

namespace {

// Four documents of ten sheets, each 100 by 100, give 10,000 cells per sheet and 400,000 in all.
constexpr int kDocuments = 4, kSheets = 10, kRows = 100, kColumns = 100;

// Keeps fractions of a millisecond, so sub-millisecond calls and gaps still count in the maxima
// and ratios.
double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Collects every desktop component that is a spreadsheet document; other components give an empty
// reference under UNO_QUERY and are skipped. Both callers run it inside the link's Run.
std::vector<Reference<css::sheet::XSpreadsheetDocument>> Documents(
    kestrine::uno::Connection& link) {
  std::vector<Reference<css::sheet::XSpreadsheetDocument>> documents;
  auto all = link.Desktop()->getComponents()->createEnumeration();
  while (all->hasMoreElements()) {
    Reference<css::sheet::XSpreadsheetDocument> d(all->nextElement(), UNO_QUERY);
    if (d.is()) documents.push_back(d);
  }
  // Reverses the desktop enumeration's order; the fill and the minimal search walk documents in
  // this order.
  std::reverse(documents.begin(), documents.end());
  return documents;
}

// Every sheet full: "行r列c", and "鍵" in one cell of every hundred. A block of rows per call:
// a whole sheet of Japanese text in one setDataArray can outlast the connection's ten-second
// watchdog on a loaded machine. Returns the longest of those calls in ms.
double Fill(kestrine::calc::Office& office, int documents, int sheets, int rows, int columns) {
  // With 100 rows this makes ten setDataArray calls per sheet, 1,000 cells each; a row count that
  // is no multiple of ten gets a short last block, e.g. 95 rows end with n = 5.
  constexpr int kRowsPerCall = 10;
  // Every open spreadsheet is filled, not only the ones opened here, so main closes all documents
  // before calling this.
  for (int d = 0; d < documents; ++d) office.OpenNewSpreadsheet(sheets);
  auto link = office.Link();
  double longest = 0;
  // Each UNO call goes through its own Run, so no single call has to finish all the work under the
  // watchdog.
  for (const auto& document : link->Run([&] { return Documents(*link); })) {
    const auto all = link->Run([&] {
      return Reference<css::container::XIndexAccess>(document->getSheets(), UNO_QUERY_THROW);
    });
    const sal_Int32 count = link->Run([&] { return all->getCount(); });
    for (sal_Int32 s = 0; s < count; ++s) {
      const auto sheet = link->Run(
          [&] { return Reference<css::sheet::XSpreadsheet>(all->getByIndex(s), UNO_QUERY_THROW); });
      for (int top = 0; top < rows; top += kRowsPerCall) {
        const int n = std::min(kRowsPerCall, rows - top);
        Sequence<Sequence<Any>> data(n);
        auto* rowData = data.getArray();
        for (int i = 0; i < n; ++i) {
          const int r = top + i;
          rowData[i].realloc(columns);
          auto* cells = rowData[i].getArray();
          for (int c = 0; c < columns; ++c) {
            // UTF-16 literals: a char literal would reach the office as Latin-1 bytes.
            rtl::OUString text = kestrine::uno::ToOUString(u"行") + rtl::OUString::number(r) +
                                 kestrine::uno::ToOUString(u"列") + rtl::OUString::number(c);
            // With 100 columns, (r * 100 + c) % 100 is just c, so the key lands in column 7 of
            // every row: r = 3, c = 7 gives 307 % 100 = 7. That makes 100 hits per sheet and 4,000
            // in all.
            if ((r * columns + c) % 100 == 7) text += kestrine::uno::ToOUString(u"鍵");
            cells[c] <<= text;
          }
        }
        // Only the setDataArray call is timed; building the Any array beforehand is not.
        const auto call = Clock::now();
        link->Run([&] {
          Reference<css::sheet::XCellRangeData>(
              sheet->getCellRangeByPosition(0, top, columns - 1, top + n - 1), UNO_QUERY_THROW)
              ->setDataArray(data);
        });
        longest = std::max(longest, Ms(Clock::now() - call));
      }
    }
  }
  return longest;
}

// The minimal client's hit count, its whole run time, and its slowest single findAll.
struct Minimal {
  size_t hits = 0;
  double ms = 0, longestFindAllMs = 0;
};

// The same searches as a UNO expert would write them, one after the other.
Minimal MinimalSearch(kestrine::uno::Connection& link, const rtl::OUString& what) {
  Minimal result;
  // The clock starts before the documents are listed, so the total includes every enumeration and
  // property read, as the window's run does.
  const auto start = Clock::now();
  // One sheet per call, under the connection's watchdog: a document's ten sheets with every
  // hit's text read back can outlast it on a loaded machine.
  for (const auto& document : link.Run([&] { return Documents(link); })) {
    const auto all = link.Run([&] {
      return Reference<css::container::XIndexAccess>(document->getSheets(), UNO_QUERY_THROW);
    });
    const sal_Int32 count = link.Run([&] { return all->getCount(); });
    for (sal_Int32 s = 0; s < count; ++s) {
      link.Run([&] {
        Reference<css::sheet::XSpreadsheet> sheet(all->getByIndex(s), UNO_QUERY_THROW);
        // Hidden sheets are skipped, so their cells are neither searched nor counted.
        bool visible = true;
        Reference<css::beans::XPropertySet>(sheet, UNO_QUERY_THROW)
            ->getPropertyValue("IsVisible") >>= visible;
        if (!visible) return;
        Reference<css::util::XSearchable> searchable(sheet, UNO_QUERY_THROW);
        auto descriptor = searchable->createSearchDescriptor();
        Reference<css::beans::XPropertySet> p(descriptor, UNO_QUERY_THROW);
        p->setPropertyValue("SearchCaseSensitive", Any(false));
        p->setPropertyValue("SearchWords", Any(false));
        p->setPropertyValue("SearchType", Any(sal_Int16(1)));
        p->setPropertyValue("SearchByRow", Any(true));
        p->setPropertyValue("SearchRegularExpression", Any(false));
        descriptor->setSearchString(what);
        // Only findAll is timed here, not the descriptor's set-up, so this maximum can be lower
        // than the window's longest call, which includes both.
        const auto call = Clock::now();
        auto found = searchable->findAll(descriptor);
        result.longestFindAllMs = std::max(result.longestFindAllMs, Ms(Clock::now() - call));
        // An empty reference means findAll found nothing on this sheet, so no hit is counted.
        if (!found.is()) return;
        // Each returned range is expanded cell by cell and every cell's text is read, so the
        // client pays the same per-hit cost as a window that shows each hit's text; the string
        // itself is discarded.
        for (const auto& a :
             Reference<css::sheet::XSheetCellRanges>(found, UNO_QUERY_THROW)->getRangeAddresses()) {
          for (sal_Int32 r = a.StartRow; r <= a.EndRow; ++r) {
            for (sal_Int32 c = a.StartColumn; c <= a.EndColumn; ++c) {
              Reference<css::text::XTextRange>(sheet->getCellByPosition(c, r), UNO_QUERY_THROW)
                  ->getString();
              ++result.hits;
            }
          }
        }
      });
    }
  }
  result.ms = Ms(Clock::now() - start);
  return result;
}

// Ours holds the window's hits and total time. It also holds the event loop's longest gap between
// ticks of the 1 ms timer, and the longest slice and the longest single step that the window
// reports.
struct Ours {
  size_t hits = 0;
  double ms = 0, longestGapMs = 0, longestSliceMs = 0, longestCallMs = 0;
};

// The window's search from the event loop, with a 1 ms timer watching for gaps.
Ours WindowSearch(TFormCellSearch& window, const QString& what) {
  Ours result;
  window.CheckBoxMatchByte->setChecked(true);  // the plain search the minimal client runs
  window.EditText->setText(what);
  QElapsedTimer sinceTick;
  QTimer watch;
  watch.setInterval(1);
  // While the loop is free, ticks come about 1 ms apart. A tick that comes late shows how long the
  // event loop was blocked, for example by a UNO call made on this thread.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    result.longestGapMs = std::max(result.longestGapMs, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.restart();
  });
  const auto start = Clock::now();
  window.StartSearch();
  // The tick clock starts only after StartSearch returns, so work done inside StartSearch itself
  // is not measured as a gap.
  sinceTick.start();
  watch.start();
  while (window.IsSearching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  result.ms = Ms(Clock::now() - start);
  watch.stop();
  result.hits = window.Hits().size();
  std::printf("  window says: %s\n", window.ProgressText().toUtf8().constData());
  // The window reports nanoseconds; dividing by 1e6 puts them in the same milliseconds as the gap.
  result.longestSliceMs = window.LongestSliceNs() / 1e6;
  result.longestCallMs = window.LongestStepNs() / 1e6;
  return result;
}

// Starts a search and lets it run for 300 ms. It returns -1 if the search has already finished by
// then. Otherwise it posts an Escape key press and returns the milliseconds until the window stops
// searching.
double EscapeLatencyMs(TFormCellSearch& window, const QString& what) {
  window.EditText->setText(what);
  window.StartSearch();
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (!window.IsSearching()) return -1;
  const auto pressed = Clock::now();
  // Posting queues the key event through the event loop, as a real key press would arrive, and the
  // queue takes ownership of the heap-allocated event.
  QCoreApplication::postEvent(&window,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  while (window.IsSearching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return Ms(Clock::now() - pressed);
}

}  // namespace

// The loop stops one short of argc so that --screenshot always has a following value; the last
// occurrence wins.
int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--screenshot") == 0) screenshot = argv[i + 1];
  QApplication app(argc, argv);
  kestrine::calc::Office office("cellsearch-bench");
  // Closing everything first means that Documents sees only the spreadsheets this run opens.
  office.CloseAll();
  TFormCellSearch window;
  window.show();

  // Screenshot mode builds three small workbooks with 2, 1 and 3 sheets and searches them for the
  // key. It saves the window and exits with 0 if the image was written, else 1; no benchmark runs.
  if (screenshot) {
    office.OpenNewSpreadsheet(2);
    office.OpenNewSpreadsheet(1);
    office.OpenNewSpreadsheet(3);
    auto link = office.Link();
    const char* texts[] = {"鍵の保管場所",     "合鍵 2 本",  "鍵",
                           "キーボックスの鍵", "鍵番号 105", "予備の鍵",
                           "鍵の受け渡し記録", "倉庫の鍵",   "ｶｷﾞ（鍵）"};
    link->Run([&] {
      int n = 0;
      for (const auto& document : Documents(*link)) {
        Reference<css::container::XIndexAccess> all(document->getSheets(), UNO_QUERY_THROW);
        for (sal_Int32 s = 0; s < all->getCount(); ++s) {
          Reference<css::sheet::XSpreadsheet> sheet(all->getByIndex(s), UNO_QUERY_THROW);
          // Up to two texts per sheet, nine in all across six sheets. Text n goes to column n % 4,
          // row 2 + 3n (zero-based), so n = 5 lands at column 1, row 17, that is B18.
          for (int k = 0; k < 2 && n < 9; ++k, ++n)
            Reference<css::text::XTextRange>(sheet->getCellByPosition(n % 4, 2 + n * 3),
                                             UNO_QUERY_THROW)
                ->setString(rtl::OUString(
                    reinterpret_cast<const sal_Unicode*>(kestrine::FromUtf8(texts[n]).c_str())));
        }
      }
    });
    window.resize(560, 420);
    window.EditText->setText(QStringLiteral("鍵"));
    window.StartSearch();
    while (window.IsSearching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Events are processed for another 300 ms after the search ends, so the hit list is painted
    // before the window is grabbed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // grab renders the widget into a pixmap, and save picks the image format from the file name's
    // suffix.
    const bool saved = window.grab().save(QString::fromLocal8Bit(screenshot));
    std::printf("screenshot %s: %s, %zu hits\n", screenshot, saved ? "saved" : "FAILED",
                window.Hits().size());
    office.CloseAll();
    return saved ? 0 : 1;
  }

  const auto fillStart = Clock::now();
  const double longestFillMs = Fill(office, kDocuments, kSheets, kRows, kColumns);
  // 4 × 10 × 100 × 100 = 400,000 cells; the cells/s figure divides this by the window's seconds.
  const int cells = kDocuments * kSheets * kRows * kColumns;
  std::printf("%d documents x %d sheets x %d cells, filled in %.0f ms (longest call %.0f ms)\n",
              kDocuments, kSheets, kRows * kColumns, Ms(Clock::now() - fillStart), longestFillMs);
  // Flushed so that the fill line shows before the long rounds start.
  std::fflush(stdout);
  std::vector<double> ratios;
  int gapsOk = 0;
  // Three rounds, each running the minimal client first and then the window on the same data, so
  // that a median of the ratios can be taken.
  for (int round = 0; round < 3; ++round) {
    const Minimal minimal = MinimalSearch(*office.Link(), kestrine::uno::ToOUString(u"鍵"));
    const Ours ours = WindowSearch(window, QStringLiteral("鍵"));
    // A ratio above 1 means the window took longer than the direct UNO searches.
    ratios.push_back(ours.ms / minimal.ms);
    // The event loop may stall for up to the longest single step plus 20 ms: a 180 ms call allows
    // a 200 ms gap.
    const bool gapOk = ours.longestGapMs <= ours.longestCallMs + 20;
    gapsOk += gapOk ? 1 : 0;
    std::printf(
        "round %d: window %.0f ms (%zu hits), minimal %.0f ms (%zu hits), ratio %.3f; "
        "%.0f hits/s, %.0f cells/s; longest gap %.1f ms against its longest call %.1f ms + 20 "
        "(%s), longest slice %.1f ms; the minimal client's longest findAll %.1f ms\n",
        round, ours.ms, ours.hits, minimal.ms, minimal.hits, ours.ms / minimal.ms,
        ours.hits / (ours.ms / 1000), cells / (ours.ms / 1000), ours.longestGapMs,
        ours.longestCallMs, gapOk ? "ok" : "MISSED", ours.longestSliceMs, minimal.longestFindAllMs);
  }
  // After sorting three ratios, index 1 is their median.
  std::sort(ratios.begin(), ratios.end());
  std::printf("median ratio %.3f (goal <= 1.15); gap within its limit in %d of 3 rounds\n",
              ratios[1], gapsOk);
  // A value of -1 here means that the search finished within the 300 ms wait, so no Escape was
  // sent.
  std::printf("Escape latency %.1f ms\n", EscapeLatencyMs(window, QStringLiteral("鍵")));
  office.CloseAll();
  return 0;
}
