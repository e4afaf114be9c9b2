// The book tree's reload against a real office (5 workbooks x 40 sheets, every fifth sheet
// hidden, and one more workbook loaded hidden): the calls made through TExcel and the Excel::
// wrappers, against the minimal UNO client that reads the same (one enumeration of the
// documents; per document its windows' visibility and one sheets container; per sheet index,
// visibility and name), and against an expert client that reads a document's names in one call.
// Times are medians of direct connections; the remote calls of each side are counted on one
// more reload through a relay that reads the URP stream.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>
#include <vector>

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel2.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>

#include "Office.h"
#include "UrpCounter.h"
#include "excel/Excel.h"
#include "excel/uno/UnoBackend.h"

namespace css = ::com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

using Listing =
    std::vector<std::tuple<UnicodeString, UnicodeString, bool>>;  // book, sheet, visible

// The reload's calls: per workbook item, its windows until a shown one, name, worksheets,
// count; per worksheet worksheets, item, Visible and name.
Listing WrapperReload(TExcel& excel) {
  Listing listed;
  Excel::TWorkbooks books = excel.Workbooks();
  for (int b = 1, w = books.Count(); b <= w; ++b) {
    Excel::TWorkbook book = books.Item(b);
    if (!Excel::HasVisibleWindow(book)) continue;
    const UnicodeString name = book.Name();
    Excel::ForEachSheet(book, [&](const UnicodeString& sheet, bool visible) {
      listed.emplace_back(name, sheet, visible);
    });
  }
  return listed;
}

using Document = Reference<css::sheet::XSpreadsheetDocument>;

std::vector<Document> Documents(kestrine::uno::Connection& link) {
  std::vector<Document> documents;
  auto components = link.Desktop()->getComponents()->createEnumeration();
  while (components->hasMoreElements()) {
    Document document(components->nextElement(), UNO_QUERY);
    if (document.is()) documents.push_back(document);
  }
  std::reverse(documents.begin(), documents.end());
  return documents;
}

bool AnyWindowShown(const Document& book) {
  auto controllers = Reference<css::frame::XModel2>(book, UNO_QUERY)->getControllers();
  while (controllers->hasMoreElements()) {
    Reference<css::frame::XController> controller(controllers->nextElement(), UNO_QUERY);
    Reference<css::awt::XWindow2> window(controller->getFrame()->getContainerWindow(), UNO_QUERY);
    if (window->isVisible()) return true;
  }
  return false;
}

UnicodeString TitleOf(const Document& book) {
  return kestrine::uno::FromOUString(Reference<css::frame::XTitle>(book, UNO_QUERY)->getTitle());
}

bool IsVisible(const css::uno::Any& sheet) {
  bool visible = false;
  Reference<css::beans::XPropertySet>(sheet, UNO_QUERY)->getPropertyValue("IsVisible") >>= visible;
  return visible;
}

// What a UNO expert would write for the same list, sheet by sheet.
Listing MinimalReload(kestrine::uno::Connection& link) {
  return link.Run([&] {
    Listing listed;
    for (const auto& book : Documents(link)) {
      if (!AnyWindowShown(book)) continue;
      const UnicodeString name = TitleOf(book);
      Reference<css::container::XIndexAccess> sheets(book->getSheets(), UNO_QUERY);
      for (sal_Int32 s = 0, count = sheets->getCount(); s < count; ++s) {
        const css::uno::Any sheet = sheets->getByIndex(s);
        const bool visible = IsVisible(sheet);
        listed.emplace_back(name,
                            kestrine::uno::FromOUString(
                                Reference<css::container::XNamed>(sheet, UNO_QUERY)->getName()),
                            visible);
      }
    }
    return listed;
  });
}

// The same with every name of a document in one call: the floor of what visibility costs.
Listing NamesAtOnceReload(kestrine::uno::Connection& link) {
  return link.Run([&] {
    Listing listed;
    for (const auto& book : Documents(link)) {
      if (!AnyWindowShown(book)) continue;
      const UnicodeString name = TitleOf(book);
      Reference<css::sheet::XSpreadsheets> all = book->getSheets();
      const css::uno::Sequence<rtl::OUString> names = all->getElementNames();
      Reference<css::container::XIndexAccess> sheets(all, UNO_QUERY);
      for (sal_Int32 s = 0; s < names.getLength(); ++s)
        listed.emplace_back(name, kestrine::uno::FromOUString(names[s]),
                            IsVisible(sheets->getByIndex(s)));
    }
    return listed;
  });
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  kestrine::calc::Office office("bench");
  office.CloseAll();
  for (int i = 0; i < 5; ++i) {
    const UnicodeString title = office.OpenNewSpreadsheet(40);
    for (int s = 5; s <= 40; s += 5)
      office.SetSheetVisible(title, u"S" + kestrine::IntToStr(s), false);
  }
  office.OpenHiddenSpreadsheet(40);

  std::vector<double> wrapped, minimal, atOnce, connect;
  Listing viaWrappersListed, minimalListed, atOnceListed;
  // Rotate the order, so that no side always runs while the office is still busy cleaning up
  // after another.
  for (int round = 0; round < 12; ++round) {
    auto viaWrappers = [&] {
      auto start = Clock::now();
      std::unique_ptr<TExcel> excel = TExcel::Connect();
      connect.push_back(Ms(Clock::now() - start));
      start = Clock::now();
      viaWrappersListed = WrapperReload(*excel);
      wrapped.push_back(Ms(Clock::now() - start));
    };
    auto direct = [&](auto reload, Listing& listed, std::vector<double>& times) {
      auto link = kestrine::uno::Connection::Open(office.Pipe());
      const auto start = Clock::now();
      listed = reload(*link);
      times.push_back(Ms(Clock::now() - start));
    };
    auto minimalSide = [&] { direct(MinimalReload, minimalListed, minimal); };
    auto atOnceSide = [&] { direct(NamesAtOnceReload, atOnceListed, atOnce); };
    switch (round % 3) {
      case 0:
        viaWrappers();
        minimalSide();
        atOnceSide();
        break;
      case 1:
        minimalSide();
        atOnceSide();
        viaWrappers();
        break;
      default:
        atOnceSide();
        viaWrappers();
        minimalSide();
        break;
    }
  }

  // One more reload of each side through the counting relay.
  long long wrapperCalls = 0, minimalCalls = 0, atOnceCalls = 0;
  {
    kestrine::calc::UrpCounter counter(office.Pipe());
    kestrine::uno::SetPipeNameForTesting(counter.Pipe());
    {
      std::unique_ptr<TExcel> excel = TExcel::Connect();
      counter.Reset();
      WrapperReload(*excel);
      wrapperCalls = counter.Messages();
    }
    auto count = [&](auto reload) {
      auto link = kestrine::uno::Connection::Open(counter.Pipe());
      link->Run([&] { return link->Desktop().is(); });
      counter.Reset();
      reload(*link);
      return counter.Messages();
    };
    minimalCalls = count(MinimalReload);
    atOnceCalls = count(NamesAtOnceReload);
    kestrine::uno::SetPipeNameForTesting(office.Pipe());
  }

  size_t hidden = 0;
  for (const auto& row : viaWrappersListed) hidden += std::get<2>(row) ? 0 : 1;
  const bool same = viaWrappersListed == minimalListed && viaWrappersListed == atOnceListed;
  std::printf("sheets read per reload:      %zu, %zu of them hidden (%s)\n",
              viaWrappersListed.size(), hidden, same ? "the same on every side" : "DIFFERENT");
  std::printf("connect (median of %zu):     %8.2f ms\n", connect.size(), Median(connect));
  std::printf("reload through the wrappers: %8.2f ms, %lld remote calls\n", Median(wrapped),
              wrapperCalls);
  std::printf("minimal UNO client:          %8.2f ms, %lld remote calls\n", Median(minimal),
              minimalCalls);
  std::printf("names in one call per book:  %8.2f ms, %lld remote calls\n", Median(atOnce),
              atOnceCalls);
  std::printf("ratio to minimal (time):     %8.3f\n", Median(wrapped) / Median(minimal));
  std::printf("ratio to minimal (calls):    %8.3f\n",
              minimalCalls ? double(wrapperCalls) / double(minimalCalls) : 0.0);
  std::printf("ratio to names-at-once (time, calls): %6.3f, %6.3f\n",
              Median(wrapped) / Median(atOnce),
              atOnceCalls ? double(wrapperCalls) / double(atOnceCalls) : 0.0);
  return same ? 0 : 1;
}
