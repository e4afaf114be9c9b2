// The member names of the automation contract, answered from the LibreOffice Calc API.
#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XModel2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/XCellAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <osl/file.hxx>

#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XSearchable.hpp>

#include "base/Exception.h"
#include "excel/Automation.h"
#include "excel/CellAddress.h"
#include "excel/CellSearch.h"
#include "excel/uno/UnoBackend.h"
#include "excel/uno/UnoConnection.h"

namespace kestrine::uno {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;

using Document = Reference<css::sheet::XSpreadsheetDocument>;
using Sheet = Reference<css::sheet::XSpreadsheet>;

// Member names are matched as COM matches them: ASCII letters without regard to case.
bool IsMember(const UnicodeString& name, std::u16string_view member) {
  return std::equal(name.begin(), name.end(), member.begin(), member.end(),
                    [](char16_t a, char16_t b) {
                      auto lower = [](char16_t c) {
                        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
                      };
                      return lower(a) == lower(b);
                    });
}

[[noreturn]] void ThrowUnknownMember(const UnicodeString& name) {
  throw Exception(FormatS(u"「%s」というメンバーはありません。", {name}));
}

[[noreturn]] void ThrowBadArguments(const UnicodeString& name) {
  throw Exception(FormatS(u"「%s」の引数が正しくありません。", {name}));
}

void ExpectArgs(const UnicodeString& name, const std::vector<Variant>& args, size_t count) {
  if (args.size() != count) ThrowBadArguments(name);
  for (const Variant& arg : args)
    if (!arg.IsInt()) ThrowBadArguments(name);
}

// A document closed or a sheet deleted under a live object: the office hands out null
// references then, or objects that answer nothing.
[[noreturn]] void ThrowGone() {
  throw Exception(kGoneMessage);
}

template <class Interface>
Reference<Interface> Must(Reference<Interface> reference) {
  if (!reference.is()) ThrowGone();
  return reference;
}

template <class Interface, class Source>
Reference<Interface> Query(const Source& source) {
  Reference<Interface> reference(source, UNO_QUERY);
  if (!reference.is()) ThrowGone();
  return reference;
}

// The spreadsheet documents in the order they were opened. The desktop lists its
// components newest first (also the Start Center and other kinds of document).
std::vector<Document> OpenSpreadsheets(Connection& connection) {
  std::vector<Document> documents;
  Reference<css::container::XEnumeration> components =
      Must(Must(connection.Desktop()->getComponents())->createEnumeration());
  while (components->hasMoreElements()) {
    Document document(components->nextElement(), UNO_QUERY);
    if (document.is()) documents.push_back(document);
  }
  std::reverse(documents.begin(), documents.end());
  return documents;
}

UnicodeString TitleOf(const Document& document) {
  return FromOUString(Query<css::frame::XTitle>(document)->getTitle());
}

Reference<css::frame::XController> ControllerOf(const Document& document) {
  return Must(Query<css::frame::XModel>(document)->getCurrentController());
}

Reference<css::sheet::XSpreadsheetView> ViewOf(const Document& document) {
  return Query<css::sheet::XSpreadsheetView>(ControllerOf(document));
}

Document ActiveDocument(Connection& connection) {
  Document document(connection.Desktop()->getCurrentComponent(), UNO_QUERY);
  if (!document.is()) throw Exception(u"アクティブなブックがありません。");
  return document;
}

// A sheet always has a name; a deleted one answers with none.
UnicodeString SheetName(const Sheet& sheet) {
  UnicodeString name = FromOUString(Query<css::container::XNamed>(sheet)->getName());
  if (name.empty()) ThrowGone();
  return name;
}

sal_Int16 SheetIndex(const Reference<css::uno::XInterface>& range) {
  return Query<css::sheet::XCellRangeAddressable>(range)->getRangeAddress().Sheet;
}

bool IsVisible(const Sheet& sheet) {
  bool visible = true;
  if (!(Query<css::beans::XPropertySet>(sheet)->getPropertyValue("IsVisible") >>= visible))
    ThrowGone();
  return visible;
}

// One member of a class: how many integer arguments it takes (kOwnArgs: it checks its own)
// and the function that answers it.
constexpr int kOwnArgs = -1;
template <class Object>
struct Member {
  std::u16string_view name;
  int intArgs;
  Variant (Object::*answer)(const UnicodeString& name, const std::vector<Variant>& args);
};

template <class Object, size_t N>
Variant Dispatch(Object& object, const Member<Object> (&members)[N], const UnicodeString& name,
                 CallKind kind, const std::vector<Variant>& args) {
  // The one property that can be set, a sheet's Visible, is answered before this.
  if (kind == CallKind::PropertyPut) throw Exception(FormatS(u"「%s」は設定できません。", {name}));
  for (const Member<Object>& member : members) {
    if (!IsMember(name, member.name)) continue;
    if (member.intArgs != kOwnArgs) ExpectArgs(name, args, static_cast<size_t>(member.intArgs));
    return (object.*member.answer)(name, args);
  }
  ThrowUnknownMember(name);
}

class UnoObject : public AutomationObject {
 protected:
  explicit UnoObject(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

  // Runs under the connection's watchdog; every member goes through here, so a dropped
  // connection fails at once.
  template <class Work>
  Variant Run(Work&& work) {
    return connection_->Run(std::forward<Work>(work));
  }

  // Declared in the base, so destroyed after every UNO reference the derived class holds.
  std::shared_ptr<Connection> connection_;
};

enum class RangeKind { Cells, Rows, Columns, All };

// A cell as (row, column), 0-based, so that sorting gives the order by rows.
using CellAt = std::pair<sal_Int32, sal_Int32>;

// A pattern that matches the text in every width: the office's search has no option for it.
rtl::OUString WidthBlindPattern(const UnicodeString& text, bool whole) {
  auto literal = [](char16_t c) {
    static const char kHex[] = "0123456789ABCDEF";
    std::u16string out = u"\\x{";
    for (int shift = 12; shift >= 0; shift -= 4)
      out += static_cast<char16_t>(kHex[(c >> shift) & 15]);
    return out + u"}";
  };
  std::u16string pattern = whole ? u"^" : u"";
  for (const char16_t c : cellsearch::FoldWidth(text)) {
    std::u16string group = u"(?:";
    bool firstSpelling = true;
    for (const UnicodeString& spelling : cellsearch::WidthSpellings(c)) {
      if (!firstSpelling) group += u"|";
      firstSpelling = false;
      for (const char16_t part : spelling) group += literal(part);
    }
    pattern += group + u")";
  }
  if (whole) pattern += u"$";
  return ToOUString(pattern);
}

class UnoRange : public UnoObject {
 public:
  UnoRange(std::shared_ptr<Connection> connection, Document document, Sheet sheet,
           Reference<css::table::XCellRange> range, RangeKind kind)
      : UnoObject(std::move(connection)),
        document_(std::move(document)),
        sheet_(std::move(sheet)),
        range_(std::move(range)),
        kind_(kind) {}

  // A cell that a search found: its place is known, the office is asked for it only when used.
  UnoRange(std::shared_ptr<Connection> connection, Document document, Sheet sheet, CellAt cell)
      : UnoObject(std::move(connection)),
        document_(std::move(document)),
        sheet_(std::move(sheet)),
        kind_(RangeKind::Cells),
        cell_(cell) {}

  Variant Invoke(const UnicodeString& name, CallKind kind,
                 const std::vector<Variant>& args) override {
    static const Member<UnoRange> kMembers[] = {
        {u"Count", 0, &UnoRange::GetCount},
        {u"Column", 0, &UnoRange::GetPosition},
        {u"Row", 0, &UnoRange::GetPosition},
        {u"Activate", 0, &UnoRange::DoActivate},
        {u"Address", kOwnArgs, &UnoRange::GetAddress},
        {u"Text", 0, &UnoRange::GetText},
        {u"Find", kOwnArgs, &UnoRange::DoFind},
        {u"FindNext", kOwnArgs, &UnoRange::DoFindNext},
    };
    return Dispatch(*this, kMembers, name, kind, args);
  }

 private:
  // Address(RowAbsolute, ColumnAbsolute, ReferenceStyle, External) as Excel answers it for one
  // cell in A1 style.
  Variant GetAddress(const UnicodeString& name, const std::vector<Variant>& args) {
    if (args.size() > 4) ThrowBadArguments(name);
    for (const Variant& arg : args)
      if (!arg.IsInt()) ThrowBadArguments(name);
    const bool external = args.size() == 4 && args[3].ToInt() != 0;
    return Run([&] {
      if (kind_ != RangeKind::Cells) throw Exception(u"行や列の集まりの番地は読めません。");
      const auto [row, column] = Cell();
      return Variant(ExcelCellAddress(external ? TitleOf(document_) : UnicodeString(),
                                      external ? SheetName(sheet_) : UnicodeString(), column + 1,
                                      row + 1, external));
    });
  }

  Variant GetCount(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] { return Variant(Count()); });
  }

  Variant GetPosition(const UnicodeString& name, const std::vector<Variant>&) {
    const bool column = IsMember(name, u"Column");
    return Run([&] {
      if (kind_ != RangeKind::Cells) return Variant(1);
      const CellAt at = Cell();
      return Variant(static_cast<int>(column ? at.second : at.first) + 1);
    });
  }

  Variant DoActivate(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      Activate();
      return Variant();
    });
  }

  Variant GetText(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      if (kind_ != RangeKind::Cells) return Variant(UnicodeString());
      const CellAt at = Cell();
      return Variant(FromOUString(
          Query<css::text::XTextRange>(Must(sheet_->getCellByPosition(at.second, at.first)))
              ->getString()));
    });
  }

  // Find on the whole sheet: the office finds every match at once (findAll); Find and
  // FindNext then walk that list as the application walks its cells, by rows, from after
  // `After` round to the start.
  Variant DoFind(const UnicodeString& name, const std::vector<Variant>& args) {
    if (kind_ != RangeKind::All || args.empty() || !args[0].IsString()) ThrowBadArguments(name);
    auto given = [&](size_t i) { return i < args.size() && !args[i].IsMissing(); };
    const UnicodeString what = args[0].ToString();
    const bool values = !given(2) || args[2].ToInt() != cellsearch::kLookInFormulas;
    const bool whole = given(3) && args[3].ToInt() == cellsearch::kLookAtWhole;
    const bool matchCase = given(6) && args[6].ToInt() != 0;
    const bool matchByte = given(7) && args[7].ToInt() != 0;
    // Left out: from after the top-left cell, which is found last.
    const CellAt after = given(1) ? AfterCell(name, args[1]) : CellAt(0, 0);
    return Run([&] {
      Reference<css::util::XSearchable> searchable = Query<css::util::XSearchable>(sheet_);
      Reference<css::util::XSearchDescriptor> descriptor =
          Must(searchable->createSearchDescriptor());
      Reference<css::beans::XPropertySet> properties = Query<css::beans::XPropertySet>(descriptor);
      properties->setPropertyValue("SearchCaseSensitive", Any(matchCase));
      properties->setPropertyValue("SearchWords", Any(whole));
      properties->setPropertyValue("SearchType", Any(sal_Int16(values ? 1 : 0)));
      properties->setPropertyValue("SearchByRow", Any(true));
      properties->setPropertyValue("SearchRegularExpression", Any(!matchByte));
      descriptor->setSearchString(matchByte ? ToOUString(what) : WidthBlindPattern(what, whole));
      found_ = std::make_shared<std::vector<CellAt>>();
      Reference<css::container::XIndexAccess> all = searchable->findAll(descriptor);
      if (all.is()) {
        for (const auto& address : Query<css::sheet::XSheetCellRanges>(all)->getRangeAddresses()) {
          for (sal_Int32 row = address.StartRow; row <= address.EndRow; ++row)
            for (sal_Int32 column = address.StartColumn; column <= address.EndColumn; ++column)
              found_->emplace_back(row, column);
        }
      }
      std::sort(found_->begin(), found_->end());
      return Next(after);
    });
  }

  Variant DoFindNext(const UnicodeString& name, const std::vector<Variant>& args) {
    if (kind_ != RangeKind::All || args.size() > 1 || !found_) ThrowBadArguments(name);
    const CellAt after =
        !args.empty() && !args[0].IsMissing() ? AfterCell(name, args[0]) : CellAt(0, 0);
    return Run([&] { return Next(after); });
  }

  CellAt AfterCell(const UnicodeString& name, const Variant& arg) {
    auto* cell = dynamic_cast<UnoRange*>(arg.ToObject().get());
    if (!cell || cell->kind_ != RangeKind::Cells) ThrowBadArguments(name);
    return connection_->Run([&] { return cell->Cell(); });
  }

  Variant Next(CellAt after) {
    if (found_->empty()) return Variant();
    const auto next = std::upper_bound(found_->begin(), found_->end(), after);
    const CellAt at = next == found_->end() ? found_->front() : *next;
    return Variant(std::make_shared<UnoRange>(connection_, document_, sheet_, at));
  }

  CellAt Cell() {
    if (!cell_) {
      const auto address = Address();
      cell_ = CellAt(address.StartRow, address.StartColumn);
    }
    return *cell_;
  }

  const Reference<css::table::XCellRange>& Range() {
    if (!range_.is() && cell_)
      range_ = Must(
          sheet_->getCellRangeByPosition(cell_->second, cell_->first, cell_->second, cell_->first));
    return range_;
  }

  css::table::CellRangeAddress Address() {
    return Query<css::sheet::XCellRangeAddressable>(Range())->getRangeAddress();
  }

  int Count() {
    if (kind_ == RangeKind::Rows)
      return Must(Query<css::table::XColumnRowRange>(sheet_)->getRows())->getCount();
    if (kind_ == RangeKind::Columns)
      return Must(Query<css::table::XColumnRowRange>(sheet_)->getColumns())->getCount();
    const auto address = Address();
    const long long cells = (static_cast<long long>(address.EndColumn) - address.StartColumn + 1) *
                            (static_cast<long long>(address.EndRow) - address.StartRow + 1);
    if (cells > INT_MAX) throw Exception(u"セルの数が多すぎて数えられません。");
    return static_cast<int>(cells);
  }

  void Activate() {
    if (kind_ != RangeKind::Cells) throw Exception(u"行や列の集まりはアクティブにできません。");
    Reference<css::sheet::XSpreadsheetView> view = ViewOf(document_);
    // Selecting a cell elsewhere would switch sheets behind the caller's back, even to a
    // hidden one. Sheet objects are made afresh for each request: compare positions.
    if (SheetIndex(Must(view->getActiveSheet())) != SheetIndex(Range()))
      throw Exception(u"アクティブでないシートのセルはアクティブにできません。");
    if (!Query<css::view::XSelectionSupplier>(view)->select(Any(Range())))
      throw Exception(u"セルを選択できませんでした。");
  }

  Document document_;
  Sheet sheet_;
  Reference<css::table::XCellRange> range_;
  RangeKind kind_;
  std::optional<CellAt> cell_;
  // The matches of the last Find on this range, in the order by rows.
  std::shared_ptr<std::vector<CellAt>> found_;
};

class UnoWorksheet : public UnoObject {
 public:
  UnoWorksheet(std::shared_ptr<Connection> connection, Document document, Sheet sheet)
      : UnoObject(std::move(connection)),
        document_(std::move(document)),
        sheet_(std::move(sheet)) {}
  // A sheet of its collection by position, with the name the collection read for it: the
  // sheet itself is fetched only when a member needs more than its name.
  UnoWorksheet(std::shared_ptr<Connection> connection, Document document,
               Reference<css::container::XIndexAccess> sheets, sal_Int32 index, UnicodeString name)
      : UnoObject(std::move(connection)),
        document_(std::move(document)),
        sheets_(std::move(sheets)),
        index_(index),
        name_(std::move(name)) {}

  Variant Invoke(const UnicodeString& name, CallKind kind,
                 const std::vector<Variant>& args) override {
    static const Member<UnoWorksheet> kMembers[] = {
        {u"Name", 0, &UnoWorksheet::GetName},
        {u"Visible", 0, &UnoWorksheet::GetVisible},
        {u"Activate", 0, &UnoWorksheet::DoActivate},
        {u"Cells", kOwnArgs, &UnoWorksheet::GetCells},
        {u"Rows", 0, &UnoWorksheet::GetRowsOrColumns},
        {u"Columns", 0, &UnoWorksheet::GetRowsOrColumns},
    };
    if (kind == CallKind::PropertyPut && IsMember(name, u"Visible")) return SetVisible(args);
    return Dispatch(*this, kMembers, name, kind, args);
  }

 private:
  const Sheet& TheSheet() {
    if (!sheet_.is()) {
      try {
        sheet_ = Query<css::sheet::XSpreadsheet>(sheets_->getByIndex(index_));
      } catch (const css::lang::IndexOutOfBoundsException&) {
        ThrowGone();
      } catch (const css::lang::DisposedException&) {
        throw;  // the office itself is gone
      } catch (const css::uno::RuntimeException&) {
        // The container of a closed workbook refuses every index.
        ThrowGone();
      }
    }
    return sheet_;
  }

  Variant GetName(const UnicodeString&, const std::vector<Variant>&) {
    if (!name_.empty()) return Variant(name_);
    return Run([&] { return Variant(SheetName(TheSheet())); });
  }

  // Hidden and very hidden read the same in the office; both are "not -1".
  Variant GetVisible(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] { return Variant(IsVisible(TheSheet()) ? -1 : 0); });
  }

  // -1 shows the sheet, anything else hides it.
  Variant SetVisible(const std::vector<Variant>& args) {
    ExpectArgs(u"Visible", args, 1);
    const bool visible = args[0].ToInt() == -1;
    return Run([&] {
      const Sheet& sheet = TheSheet();
      Query<css::beans::XPropertySet>(sheet)->setPropertyValue("IsVisible", Any(visible));
      // A protected document ignores the change without a word.
      if (IsVisible(sheet) != visible) {
        if (Query<css::util::XProtectable>(document_)->isProtected())
          throw Exception(u"ブックの構成が保護されています。");
        throw Exception(u"ブックが変更を受け付けませんでした。");
      }
      return Variant();
    });
  }

  Variant DoActivate(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      const Sheet& sheet = TheSheet();
      // The office would silently show another sheet instead of a hidden one.
      if (!IsVisible(sheet))
        throw Exception(
            FormatS(u"シート「%s」は非表示のため、アクティブにできません。", {SheetName(sheet)}));
      ViewOf(document_)->setActiveSheet(sheet);
      return Variant();
    });
  }

  Variant GetCells(const UnicodeString& name, const std::vector<Variant>& args) {
    // Without arguments: every cell of the sheet, the range a search runs on.
    if (args.empty()) {
      return Run([&] {
        Reference<css::table::XCellRange> all(sheet_.get());
        return Variant(
            std::make_shared<UnoRange>(connection_, document_, sheet_, all, RangeKind::All));
      });
    }
    ExpectArgs(name, args, 2);
    const int row = args[0].ToInt();
    const int column = args[1].ToInt();
    return Run([&] {
      auto outside = [&] {
        return Exception(FormatS(u"セル（行 %s、列 %s）はシートの範囲外です。",
                                 {IntToStr(row), IntToStr(column)}));
      };
      if (row < 1 || column < 1) throw outside();
      const Sheet& sheet = TheSheet();
      try {
        Reference<css::table::XCellRange> cell =
            Must(sheet->getCellRangeByPosition(column - 1, row - 1, column - 1, row - 1));
        return Variant(
            std::make_shared<UnoRange>(connection_, document_, sheet, cell, RangeKind::Cells));
      } catch (const css::lang::IndexOutOfBoundsException&) {
        throw outside();
      }
    });
  }

  Variant GetRowsOrColumns(const UnicodeString& name, const std::vector<Variant>&) {
    const RangeKind kind = IsMember(name, u"Rows") ? RangeKind::Rows : RangeKind::Columns;
    return Run([&] {
      // The sheet is itself the range of all its cells.
      const Sheet& sheet = TheSheet();
      Reference<css::table::XCellRange> all(sheet.get());
      return Variant(std::make_shared<UnoRange>(connection_, document_, sheet, all, kind));
    });
  }

  Document document_;
  Sheet sheet_;
  Reference<css::container::XIndexAccess> sheets_;
  sal_Int32 index_ = 0;
  UnicodeString name_;
};

class UnoWorksheets : public UnoObject {
 public:
  // Runs under the connection's watchdog: it asks the office for the index access.
  UnoWorksheets(std::shared_ptr<Connection> connection, Document document,
                Reference<css::sheet::XSpreadsheets> sheets)
      : UnoObject(std::move(connection)),
        document_(std::move(document)),
        sheets_(std::move(sheets)),
        indexed_(Query<css::container::XIndexAccess>(sheets_)) {}

  Variant Invoke(const UnicodeString& name, CallKind kind,
                 const std::vector<Variant>& args) override {
    static const Member<UnoWorksheets> kMembers[] = {
        {u"Count", 0, &UnoWorksheets::GetCount},
        {u"item", kOwnArgs, &UnoWorksheets::GetItem},
    };
    return Dispatch(*this, kMembers, name, kind, args);
  }

 private:
  Variant GetCount(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      // Counting reads the names afresh, so a count is never stale.
      names_.reset();
      return Variant(static_cast<int>(Names().size()));
    });
  }

  Variant GetItem(const UnicodeString& name, const std::vector<Variant>& args) {
    if (args.size() != 1) ThrowBadArguments(name);
    if (args[0].IsString()) {
      const UnicodeString sheetName = args[0].ToString();
      return Run([&] {
        try {
          return Wrap(Query<css::sheet::XSpreadsheet>(sheets_->getByName(ToOUString(sheetName))));
        } catch (const css::container::NoSuchElementException&) {
          LiveCount();
          throw Exception(FormatS(u"シート「%s」が見つかりません。", {sheetName}));
        }
      });
    }
    if (!args[0].IsInt()) ThrowBadArguments(name);
    const int index = args[0].ToInt();
    return Run([&] {
      const std::vector<UnicodeString>& names = Names();
      if (index < 1 || static_cast<size_t>(index) > names.size())
        throw Exception(FormatS(u"シートの番号 %s は範囲外です（シート数 %s）。",
                                {IntToStr(index), IntToStr(static_cast<long long>(names.size()))}));
      return Variant(std::make_shared<UnoWorksheet>(connection_, document_, indexed_, index - 1,
                                                    names[static_cast<size_t>(index) - 1]));
    });
  }

  // All names in tab order in one call, kept until the next count: the reload counts, then
  // asks for every sheet by its number and for its name. The object lives for one command.
  const std::vector<UnicodeString>& Names() {
    if (!names_) {
      const css::uno::Sequence<rtl::OUString> all = sheets_->getElementNames();
      // A workbook always has a sheet: the container of a closed one answers with none.
      if (!all.hasElements()) ThrowGone();
      std::vector<UnicodeString> names;
      names.reserve(static_cast<size_t>(all.getLength()));
      for (const rtl::OUString& each : all) names.push_back(FromOUString(each));
      names_ = std::move(names);
    }
    return *names_;
  }

  const Reference<css::container::XIndexAccess>& Indexed() const { return indexed_; }

  // A workbook always has a sheet: the container of a closed one answers with none.
  int LiveCount() {
    const int count = Indexed()->getCount();
    if (count < 1) ThrowGone();
    return count;
  }

  Variant Wrap(Sheet sheet) {
    return Variant(std::make_shared<UnoWorksheet>(connection_, document_, std::move(sheet)));
  }

  Document document_;
  Reference<css::sheet::XSpreadsheets> sheets_;
  Reference<css::container::XIndexAccess> indexed_;
  std::optional<std::vector<UnicodeString>> names_;
};

// A document's windows are its controllers' frames; one loaded hidden has a window that is
// never shown.
class UnoWindow : public UnoObject {
 public:
  UnoWindow(std::shared_ptr<Connection> connection, Reference<css::frame::XController> controller)
      : UnoObject(std::move(connection)), controller_(std::move(controller)) {}

  Variant Invoke(const UnicodeString& name, CallKind kind,
                 const std::vector<Variant>& args) override {
    static const Member<UnoWindow> kMembers[] = {
        {u"Visible", 0, &UnoWindow::GetVisible},
    };
    return Dispatch(*this, kMembers, name, kind, args);
  }

 private:
  Variant GetVisible(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      Reference<css::awt::XWindow2> window(
          Must(Must(controller_->getFrame())->getContainerWindow()), UNO_QUERY);
      return Variant(window.is() && window->isVisible() ? -1 : 0);
    });
  }

  Reference<css::frame::XController> controller_;
};

class UnoWindows : public UnoObject {
 public:
  UnoWindows(std::shared_ptr<Connection> connection, Document document)
      : UnoObject(std::move(connection)), document_(std::move(document)) {}

  Variant Invoke(const UnicodeString& name, CallKind kind,
                 const std::vector<Variant>& args) override {
    static const Member<UnoWindows> kMembers[] = {
        {u"Count", 0, &UnoWindows::GetCount},
        {u"item", 1, &UnoWindows::GetItem},
    };
    return Dispatch(*this, kMembers, name, kind, args);
  }

 private:
  Variant GetCount(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] { return Variant(static_cast<int>(Controllers().size())); });
  }

  Variant GetItem(const UnicodeString&, const std::vector<Variant>& args) {
    const int index = args[0].ToInt();
    return Run([&] {
      const auto& controllers = Controllers();
      if (index < 1 || static_cast<size_t>(index) > controllers.size())
        throw Exception(FormatS(u"ウィンドウの番号 %s は範囲外です。", {IntToStr(index)}));
      return Variant(
          std::make_shared<UnoWindow>(connection_, controllers[static_cast<size_t>(index) - 1]));
    });
  }

  // Enumerated once for this object, as the workbooks are.
  const std::vector<Reference<css::frame::XController>>& Controllers() {
    if (!controllers_) {
      std::vector<Reference<css::frame::XController>> all;
      Reference<css::container::XEnumeration> each =
          Must(Query<css::frame::XModel2>(document_)->getControllers());
      while (each->hasMoreElements()) {
        Reference<css::frame::XController> controller(each->nextElement(), UNO_QUERY);
        if (controller.is()) all.push_back(controller);
      }
      controllers_ = std::move(all);
    }
    return *controllers_;
  }

  Document document_;
  std::optional<std::vector<Reference<css::frame::XController>>> controllers_;
};

class UnoWorkbook : public UnoObject {
 public:
  UnoWorkbook(std::shared_ptr<Connection> connection, Document document)
      : UnoObject(std::move(connection)), document_(std::move(document)) {}

  Variant Invoke(const UnicodeString& name, CallKind kind,
                 const std::vector<Variant>& args) override {
    static const Member<UnoWorkbook> kMembers[] = {
        {u"Name", 0, &UnoWorkbook::GetName},
        {u"FullName", 0, &UnoWorkbook::GetFullName},
        {u"WorkSheets", 0, &UnoWorkbook::GetWorkSheets},
        {u"Activate", 0, &UnoWorkbook::DoActivate},
        {u"Windows", 0, &UnoWorkbook::GetWindows},
    };
    return Dispatch(*this, kMembers, name, kind, args);
  }

 private:
  Variant GetName(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] { return Variant(TitleOf(document_)); });
  }

  // The file's system path; a document never stored answers with its title, as Excel does.
  Variant GetFullName(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      Reference<css::frame::XStorable> storable(document_, UNO_QUERY);
      const rtl::OUString url = storable.is() ? storable->getLocation() : rtl::OUString();
      rtl::OUString path;
      if (url.isEmpty() ||
          osl::FileBase::getSystemPathFromFileURL(url, path) != osl::FileBase::E_None)
        return Variant(url.isEmpty() ? TitleOf(document_) : FromOUString(url));
      return Variant(FromOUString(path));
    });
  }

  Variant GetWorkSheets(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      // The container is the office's live one, so one collection object serves the
      // workbook object's life: callers ask for it again for every sheet, and it keeps the
      // names it has read.
      if (!sheets_)
        sheets_ =
            std::make_shared<UnoWorksheets>(connection_, document_, Must(document_->getSheets()));
      return Variant(sheets_);
    });
  }

  Variant GetWindows(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] { return Variant(std::make_shared<UnoWindows>(connection_, document_)); });
  }

  // Makes it the desktop's current document; raising the window is a separate step.
  Variant DoActivate(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      Must(ControllerOf(document_)->getFrame())->activate();
      return Variant();
    });
  }

  Document document_;
  std::shared_ptr<UnoWorksheets> sheets_;
};

class UnoWorkbooks : public UnoObject {
 public:
  explicit UnoWorkbooks(std::shared_ptr<Connection> connection)
      : UnoObject(std::move(connection)) {}

  Variant Invoke(const UnicodeString& name, CallKind kind,
                 const std::vector<Variant>& args) override {
    static const Member<UnoWorkbooks> kMembers[] = {
        {u"Count", 0, &UnoWorkbooks::GetCount},
        {u"item", kOwnArgs, &UnoWorkbooks::GetItem},
        {u"Open", kOwnArgs, &UnoWorkbooks::DoOpen},
    };
    return Dispatch(*this, kMembers, name, kind, args);
  }

 private:
  Variant GetCount(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] { return Variant(static_cast<int>(Documents().size())); });
  }

  // Loads the file into the running office, in a window of its own.
  Variant DoOpen(const UnicodeString& name, const std::vector<Variant>& args) {
    if (args.size() != 1 || !args[0].IsString()) ThrowBadArguments(name);
    const UnicodeString path = args[0].ToString();
    rtl::OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(ToOUString(path), url) != osl::FileBase::E_None)
      throw Exception(FormatS(u"「%s」はファイルのパスではありません。", {path}));
    return Run([&] {
      const auto failed = [&] {
        return Exception(FormatS(u"ブック「%s」を開けませんでした。", {path}));
      };
      Reference<css::frame::XComponentLoader> loader(connection_->Desktop(), UNO_QUERY);
      Reference<css::lang::XComponent> component;
      try {
        component = Must(loader)->loadComponentFromURL(url, "_blank", 0, {});
      } catch (const css::lang::IllegalArgumentException&) {
        // The office's answer for a file that is not there.
        throw Exception(FormatS(u"ブック「%s」が見つかりません。", {path}));
      }
      if (!component.is()) throw failed();
      if (!Document(component, UNO_QUERY).is()) {
        // Some other kind of document: it is not a workbook to jump into.
        Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
        if (closeable.is()) closeable->close(true);
        throw failed();
      }
      documents_.reset();
      return Variant();
    });
  }

  Variant GetItem(const UnicodeString& name, const std::vector<Variant>& args) {
    if (args.size() != 1) ThrowBadArguments(name);
    if (args[0].IsString()) {
      const UnicodeString bookName = args[0].ToString();
      return Run([&] {
        // Titles need not be unique: the one opened first wins.
        for (const Document& document : Documents())
          if (TitleOf(document) == bookName) return Wrap(document);
        throw Exception(FormatS(u"ブック「%s」は開かれていません。", {bookName}));
      });
    }
    if (!args[0].IsInt()) ThrowBadArguments(name);
    const int index = args[0].ToInt();
    return Run([&] {
      const std::vector<Document>& documents = Documents();
      if (index < 1 || static_cast<size_t>(index) > documents.size())
        throw Exception(
            FormatS(u"ブックの番号 %s は範囲外です（ブック数 %s）。",
                    {IntToStr(index), IntToStr(static_cast<long long>(documents.size()))}));
      return Wrap(documents[static_cast<size_t>(index) - 1]);
    });
  }

  // The open documents, enumerated once for this object: a reload asks for every workbook by
  // its number, and each enumeration is a round trip per document. The object lives for one
  // command; the next one enumerates afresh.
  const std::vector<Document>& Documents() {
    if (!documents_) documents_ = OpenSpreadsheets(*connection_);
    return *documents_;
  }

  Variant Wrap(Document document) {
    return Variant(std::make_shared<UnoWorkbook>(connection_, std::move(document)));
  }

  std::optional<std::vector<Document>> documents_;
};

class UnoApplication : public UnoObject {
 public:
  explicit UnoApplication(std::shared_ptr<Connection> connection)
      : UnoObject(std::move(connection)) {}

  Variant Invoke(const UnicodeString& name, CallKind kind,
                 const std::vector<Variant>& args) override {
    static const Member<UnoApplication> kMembers[] = {
        {u"Workbooks", 0, &UnoApplication::GetWorkbooks},
        {u"ActiveWorkbook", 0, &UnoApplication::GetActiveWorkbook},
        {u"ActiveSheet", 0, &UnoApplication::GetActiveSheet},
        {u"ActiveCell", 0, &UnoApplication::GetActiveCell},
    };
    return Dispatch(*this, kMembers, name, kind, args);
  }

 private:
  Variant GetWorkbooks(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] { return Variant(std::make_shared<UnoWorkbooks>(connection_)); });
  }

  Variant GetActiveWorkbook(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      return Variant(std::make_shared<UnoWorkbook>(connection_, ActiveDocument(*connection_)));
    });
  }

  Variant GetActiveSheet(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] {
      Document document = ActiveDocument(*connection_);
      Sheet sheet = Must(ViewOf(document)->getActiveSheet());
      return Variant(std::make_shared<UnoWorksheet>(connection_, document, sheet));
    });
  }

  Variant GetActiveCell(const UnicodeString&, const std::vector<Variant>&) {
    return Run([&] { return ActiveCell(); });
  }

  // The office does not tell where the cursor is inside a selected range: its top-left
  // cell stands for it.
  Variant ActiveCell() {
    Document document = ActiveDocument(*connection_);
    Reference<css::sheet::XSpreadsheetView> view = ViewOf(document);
    const Any selection = Query<css::view::XSelectionSupplier>(view)->getSelection();
    css::table::CellAddress cell;
    if (Reference<css::sheet::XCellAddressable> single(selection, UNO_QUERY); single.is()) {
      cell = single->getCellAddress();
    } else if (Reference<css::sheet::XCellRangeAddressable> range(selection, UNO_QUERY);
               range.is()) {
      const auto address = range->getRangeAddress();
      cell = css::table::CellAddress(address.Sheet, address.StartColumn, address.StartRow);
    } else if (Reference<css::sheet::XSheetCellRanges> ranges(selection, UNO_QUERY); ranges.is()) {
      const auto addresses = ranges->getRangeAddresses();
      if (!addresses.hasElements()) throw Exception(u"アクティブなセルがありません。");
      cell = css::table::CellAddress(addresses[0].Sheet, addresses[0].StartColumn,
                                     addresses[0].StartRow);
    } else {
      throw Exception(u"アクティブなセルがありません。");
    }
    Sheet sheet = Must(view->getActiveSheet());
    // Its place is known: the cell itself is fetched only when a member needs more.
    return Variant(
        std::make_shared<UnoRange>(connection_, document, sheet, CellAt(cell.Row, cell.Column)));
  }
};

// The document window is un-minimised, activated and raised: activate() alone leaves it
// behind other windows.
void BringCurrentWindowToFront(Connection& connection) {
  connection.Run([&] {
    Reference<css::frame::XFrame> frame = connection.Desktop()->getCurrentFrame();
    if (!frame.is()) return;
    Reference<css::awt::XWindow> window = frame->getContainerWindow();
    Reference<css::awt::XTopWindow2> top(window, UNO_QUERY);
    // A frame without a window (being closed) has nothing to raise.
    if (top.is() && top->getIsMinimized()) top->setIsMinimized(false);
    frame->activate();
    if (top.is()) top->toFront();
    if (window.is()) window->setFocus();
  });
}

std::mutex& PipeNameMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& PipeNameStorage() {
  static std::string name = kDefaultPipeName;
  return name;
}

}  // namespace

void SetPipeNameForTesting(const std::string& name) {
  std::lock_guard lock(PipeNameMutex());
  PipeNameStorage() = name;
}

std::string PipeName() {
  std::lock_guard lock(PipeNameMutex());
  return PipeNameStorage();
}

}  // namespace kestrine::uno

namespace kestrine::automation {

std::optional<ActiveObject> GetBackendActiveObject(const UnicodeString& progId) {
  if (progId != u"Excel.Application") return std::nullopt;
  std::shared_ptr<uno::Connection> connection = uno::Connection::Open(uno::PipeName());
  if (!connection) return std::nullopt;
  ActiveObject object;
  object.application = std::make_shared<uno::UnoApplication>(connection);
  object.bringMainWindowToFront = [connection] { uno::BringCurrentWindowToFront(*connection); };
  return object;
}

}  // namespace kestrine::automation
