// A jump against a real office with and without reading the place first (back and forward's
// cost): the same TExcel::ActivateSheet, alternating, medians of the same run; and the remote
// calls of the reading, counted on the URP stream.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Office.h"
#include "UrpCounter.h"
#include "app/JumpHistory.h"
#include "excel/Excel.h"
#include "excel/uno/UnoBackend.h"

using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  kestrine::calc::Office office("jumpbench");
  office.CloseAll();
  std::vector<UnicodeString> books;
  for (int i = 0; i < 5; ++i) books.push_back(office.OpenNewSpreadsheet(10));

  std::vector<double> plain, reading;
  int placesRead = 0;
  std::unique_ptr<TExcel> excel = TExcel::Connect();
  // The first jump makes a document current; before that there is no place to read.
  excel->ActivateSheet(books[0], u"S1", 1, 1);
  for (int round = 0; round < 40; ++round) {
    const UnicodeString& book = books[static_cast<size_t>(round) % books.size()];
    const UnicodeString sheet = u"S" + kestrine::IntToStr(round % 10 + 1);
    const auto jump = [&](bool readPlace) {
      // Each jump on a connection of its own, as the program makes them.
      std::unique_ptr<TExcel> link = TExcel::Connect();
      const auto start = Clock::now();
      if (readPlace && ReadPlace(*link)) ++placesRead;
      link->ActivateSheet(book, sheet, 2, 3);
      (readPlace ? reading : plain).push_back(Ms(Clock::now() - start));
    };
    jump(round % 2 == 0);
    jump(round % 2 != 0);
  }

  long long readCalls = 0, jumpCalls = 0;
  {
    kestrine::calc::UrpCounter counter(office.Pipe());
    kestrine::uno::SetPipeNameForTesting(counter.Pipe());
    excel.reset();
    std::unique_ptr<TExcel> counted = TExcel::Connect();
    counter.Reset();
    ReadPlace(*counted);
    readCalls = counter.Messages();
    counter.Reset();
    counted->ActivateSheet(books[1], u"S2", 2, 3);
    jumpCalls = counter.Messages();
    counted.reset();
    kestrine::uno::SetPipeNameForTesting(office.Pipe());
  }

  std::printf("places read:                  %d of %zu\n", placesRead, reading.size());
  std::printf("jump (median of %zu):          %8.2f ms, %lld remote calls\n", plain.size(),
              Median(plain), jumpCalls);
  std::printf("jump with the place read:     %8.2f ms, +%lld remote calls (2 wrapper calls)\n",
              Median(reading), readCalls);
  std::printf("ratio (time):                 %8.3f\n", Median(reading) / Median(plain));
  return 0;
}
