/*
 * A dialog that edits one bookmark: a name, a workbook and one of its visible sheets taken from
 * the running spreadsheet, a column and a row. LoadBooks must run first. It stores the connection
 * and fills the workbook list, and through ComboBoxBookChange it fills the sheet list.
 * ComboBoxWorksheetChange then reads the chosen sheet's size into ColumnCount and RowCount. The
 * column and row getters turn the edit boxes into 0-based indexes checked against that size.
 * ValidateInput, the OK and reference buttons and CreateBookmarkItem all rest on them.
 */
#include "bookmarks/FormBookmarkItemEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QValidator>

#include "app/Application.h"
#include "app/CursorHourGlass.h"
#include "app/Messages.h"
#include "app/NoConnection.h"
#include "app/QtText.h"
#include "base/Exception.h"
#include "bookmarks/BookmarkItem.h"
#include "bookmarks/CsvUtility.h"
#include "excel/Excel.h"
#include "platform/Platform.h"

using kestrine::app::ToQString;
using kestrine::app::ToUnicodeString;

using kestrine::app::kBooksLoaded;
using kestrine::app::kNoConnection;

namespace {

// Thrown by LoadBooks when the connection reports no workbooks.
const char16_t kNoBooks[] = u"開かれているブックが見つかりません。";
const char16_t kSheetsLoaded[] = u"シートを読み込みました。";
constexpr int kClientWidth = 318, kClientHeight = 189;
// The button panel sits directly above the status bar: its top is 189 - 19 - 41 = 129.
constexpr int kStatusBarHeight = 19, kPanelHeight = 41;
// The typing limit shared by the column and row boxes.
constexpr int kMaxInputLength = 7;

// "short|long": the short part is the tool tip, the long part goes to the status bar.
void SetHint(QWidget* control, const UnicodeString& hint) {
  const QString text = ToQString(hint);
  const qsizetype bar = text.indexOf(u'|');
  control->setToolTip(bar < 0 ? text : text.left(bar));
  control->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
}

// Compares with the platform's SameText and returns the first match, or -1. Passing -1 to
// setCurrentIndex leaves nothing selected, and ValidateInput then refuses it.
int FindSameText(const QComboBox* combo, const UnicodeString& text) {
  for (int i = 0; i < combo->count(); ++i) {
    if (kestrine::platform::SameText(ToUnicodeString(combo->itemText(i)), text)) return i;
  }
  return -1;
}

// An edit box's limits as the user meets them: typing and pasting stop at the length limit
// and, for a digits-only box, at anything but a digit. A text the program sets stays whole,
// and deleting from it is always allowed, so a long row read from a hand-edited file is shown
// as it is and refused by the check instead of being cut to a valid-looking number.
class TypingLimit : public QValidator {
 public:
  // last_ follows every text change, the program's included, so validate always compares against
  // the text shown now.
  TypingLimit(QLineEdit* edit, int maxLength, bool digitsOnly)
      : QValidator(edit), maxLength_(maxLength), digitsOnly_(digitsOnly) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { last_ = text; });
  }

  // Only growth is refused. With last_ "12345678", deleting one character is accepted; typing one
  // more is not. Likewise, "12a" may lose a digit but may not gain a second non-digit.
  State validate(QString& input, int&) const override {
    if (input.size() > maxLength_ && input.size() > last_.size()) return Invalid;
    if (digitsOnly_ && NonDigits(input) > NonDigits(last_)) return Invalid;
    return Acceptable;
  }

  // The next text is the program's: it passes whatever it holds.
  void Allow(const QString& text) const { last_ = text; }

 private:
  // Anything outside ASCII '0'..'9' counts, full-width digits included.
  static qsizetype NonDigits(const QString& text) {
    qsizetype count = 0;
    for (const QChar c : text) count += (c < u'0' || c > u'9') ? 1 : 0;
    return count;
  }

  int maxLength_;
  bool digitsOnly_;
  // Mutable because both the const validate path and Allow set it.
  mutable QString last_;
};

// A box without a TypingLimit, such as EditName, just gets the text. With one, last_ already
// equals the new text, so neither check can reject it.
void SetProgramText(QLineEdit* edit, const QString& text) {
  if (const auto* limit = dynamic_cast<const TypingLimit*>(edit->validator())) limit->Allow(text);
  edit->setText(text);
}

// IndexToColumnLetters takes a 0-based index, so the last of 16384 columns is index 16383.
UnicodeString LastColumnLetters(int columnCount) {
  return TCsvUtility::IndexToColumnLetters(columnCount - 1);
}

}  // namespace

TFormBookmarkItemEdit::TFormBookmarkItemEdit(QWidget* owner)
    : TBaseDialog(owner, QStringLiteral("FormBookmarkItemEdit"), QStringLiteral("ブックマーク編集"),
                  QSize(kClientWidth, kClientHeight), HelpContext) {
  CreateComponents();
  // -2 matches no current index (a combo box gives -1 or more), so the first ComboBoxBookChange
  // always loads.
  LastBookIndex = -2;
}

TFormBookmarkItemEdit::~TFormBookmarkItemEdit() = default;

// A fixed pixel layout: labels right-aligned in an 82-pixel column from x 8, controls from x 96,
// each label 3 pixels lower to centre it on its 21-pixel control.
void TFormBookmarkItemEdit::CreateComponents() {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("IPAPGothic")});
  font.setPointSize(8);
  setFont(font);

  auto label = [this](const QString& caption, int top) {
    auto* l = new QLabel(caption, this);
    l->setGeometry(8, top + 3, 82, 15);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  auto edit = [this](const char* name, int left, int top, int width) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(left, top, width, 21);
    return e;
  };
  auto combo = [this](const char* name, int top) {
    auto* c = new QComboBox(this);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    c->setGeometry(96, top, 185, 21);
    return c;
  };

  LabelName = label(QStringLiteral("名前(&N)"), 16);
  EditName = edit("EditName", 96, 16, 185);
  EditName->setPlaceholderText(QStringLiteral("ブックマーク名"));
  SetHint(EditName,
          u"ブックマーク名|ブックマーク名を入力します。空欄の場合は自動的に設定されます。");
  // The label's & letter moves focus to its buddy.
  LabelName->setBuddy(EditName);

  Label1 = label(QStringLiteral("ブック(&B)"), 43);
  ComboBoxBook = combo("ComboBoxBook", 43);
  Label1->setBuddy(ComboBoxBook);

  Label2 = label(QStringLiteral("ワークシート(&S)"), 70);
  ComboBoxWorksheet = combo("ComboBoxWorksheet", 70);
  Label2->setBuddy(ComboBoxWorksheet);

  LabelCol = label(QStringLiteral("列(&C)"), 97);
  EditCol = edit("EditCol", 96, 97, 69);
  EditCol->setAlignment(Qt::AlignRight);
  // Length only: GetColumnIndex accepts both letters and a column number. With the input method
  // off, keys go straight into the box with no composition.
  EditCol->setValidator(new TypingLimit(EditCol, kMaxInputLength, false));
  EditCol->setAttribute(Qt::WA_InputMethodEnabled, false);
  LabelCol->setBuddy(EditCol);

  LabelRow = new QLabel(QStringLiteral("行(&R)"), this);
  LabelRow->setGeometry(172, 100, 36, 15);
  LabelRow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditRow = edit("EditRow", 212, 97, 69);
  EditRow->setAlignment(Qt::AlignRight);
  // Digits only, since GetRowIndex reads a number.
  EditRow->setValidator(new TypingLimit(EditRow, kMaxInputLength, true));
  EditRow->setAttribute(Qt::WA_InputMethodEnabled, false);
  LabelRow->setBuddy(EditRow);

  PanelButton = new QWidget(this);
  PanelButton->setObjectName(QStringLiteral("PanelButton"));
  PanelButton->setGeometry(0, kClientHeight - kStatusBarHeight - kPanelHeight, kClientWidth,
                           kPanelHeight);
  BtnReffer = new QPushButton(QStringLiteral("参照(&R)"), PanelButton);
  BtnReffer->setObjectName(QStringLiteral("BtnReffer"));
  BtnReffer->setGeometry(8, 8, 75, 25);
  SetHint(BtnReffer, u"指定されたセルを参照する|指定されたセルを参照します。");
  BtnOk = AddOkButton(PanelButton, QStringLiteral("BtnOk"), QRect(148, 8, 75, 25));
  BitBtn2 = AddCancelButton(PanelButton, QStringLiteral("BitBtn2"), QRect(228, 8, 81, 25));

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setGeometry(0, kClientHeight - kStatusBarHeight, kClientWidth, kStatusBarHeight);

  // Tab order runs from top to bottom, then along the buttons from left to right.
  setTabOrder(EditName, ComboBoxBook);
  setTabOrder(ComboBoxBook, ComboBoxWorksheet);
  setTabOrder(ComboBoxWorksheet, EditCol);
  setTabOrder(EditCol, EditRow);
  setTabOrder(EditRow, BtnReffer);
  setTabOrder(BtnReffer, BtnOk);
  setTabOrder(BtnOk, BitBtn2);

  // Only what the user chooses runs the handlers; the dialog's own selections call them
  // where it needs them.
  using kestrine::app::Reported;
  connect(ComboBoxBook, &QComboBox::activated, this, Reported([this] { ComboBoxBookChange(); }));
  connect(ComboBoxWorksheet, &QComboBox::activated, this,
          Reported([this] { ComboBoxWorksheetChange(); }));
  connect(BtnOk, &QPushButton::clicked, this, Reported([this] { BtnOkClick(); }));
  connect(BtnReffer, &QPushButton::clicked, this, Reported([this] { BtnRefferClick(); }));
}

// The connection is stored even when null, so later handlers throw the same error instead of using
// an old one. A failure leaves the workbook list cleared.
void TFormBookmarkItemEdit::LoadBooks(TExcel* connection) {
  Connection = connection;
  if (!Connection) throw Exception(kNoConnection);
  ComboBoxBook->clear();
  Excel::TWorkbooks books = Connection->Workbooks();
  const int count = books.Count();
  for (int i = 1; i <= count; ++i) ComboBoxBook->addItem(ToQString(books.Item(i).Name()));
  if (ComboBoxBook->count() == 0) throw Exception(kNoBooks);
  // setCurrentIndex does not emit activated, so the sheet load is called by hand.
  ComboBoxBook->setCurrentIndex(0);
  SetStatusText(ToQString(kBooksLoaded));
  ComboBoxBookChange();
  // The defaults, column A and row 1, are set after the sheet's size has been read.
  SetProgramText(EditCol, QStringLiteral("A"));
  SetProgramText(EditRow, QStringLiteral("1"));
}

// A null item leaves the values LoadBooks set.
void TFormBookmarkItemEdit::SetBookmarkItem(const TBookmarkItem* item) {
  if (!item) return;
  EditName->setText(ToQString(item->GetDisplayText()));
  ComboBoxBook->setCurrentIndex(FindSameText(ComboBoxBook, item->BookName));
  ComboBoxBookChange();
  // The sheet's size stays the one read for the sheet the workbook change selected.
  ComboBoxWorksheet->setCurrentIndex(FindSameText(ComboBoxWorksheet, item->SheetName));
  // The item holds 0-based indexes: Column 2 shows as the letters of index 2, and Row 4 shows as
  // "5".
  SetProgramText(EditCol, ToQString(TCsvUtility::IndexToColumnLetters(item->Column)));
  // Widened first: a row read from a hand-edited file may be the largest int.
  SetProgramText(EditRow, ToQString(kestrine::IntToStr(static_cast<long long>(item->Row) + 1)));
}

// Does not validate: an invalid column or row gives -1. Only after ValidateInput passes are both
// in range.
std::unique_ptr<TBookmarkItem> TFormBookmarkItemEdit::CreateBookmarkItem() const {
  return std::make_unique<TBookmarkItem>(ToUnicodeString(EditName->text()), GetBookName(),
                                         GetSheetName(), GetColumnIndex(), GetRowIndex());
}

// A number is tried first: with 16384 columns, "3" gives 2 and "16385" gives -1. Any other text is
// read as column letters and checked against the same count.
int TFormBookmarkItemEdit::GetColumnIndex() const {
  const UnicodeString text = ToUnicodeString(EditCol->text());
  int number = 0;
  if (kestrine::TryDecimalToInt(text, number)) {
    return (number >= 1 && number <= ColumnCount) ? number - 1 : -1;
  }
  const int index = TCsvUtility::ColumnLettersToIndex(text);
  return (index >= 0 && index < ColumnCount) ? index : -1;
}

// "10" gives 9; "0", text that is not a number, or a row past RowCount gives -1.
int TFormBookmarkItemEdit::GetRowIndex() const {
  int number = 0;
  if (!kestrine::TryStrToInt(ToUnicodeString(EditRow->text()), number)) return -1;
  return (number >= 1 && number <= RowCount) ? number - 1 : -1;
}

UnicodeString TFormBookmarkItemEdit::GetBookName() const {
  return ComboBoxBook->currentIndex() < 0 ? UnicodeString()
                                          : ToUnicodeString(ComboBoxBook->currentText());
}

UnicodeString TFormBookmarkItemEdit::GetSheetName() const {
  return ComboBoxWorksheet->currentIndex() < 0 ? UnicodeString()
                                               : ToUnicodeString(ComboBoxWorksheet->currentText());
}

// Always false, so ValidateInput can return it directly; focus goes to the control at fault.
bool TFormBookmarkItemEdit::Refuse(QWidget* control, const UnicodeString& message) {
  kestrine::app::ShowWarningBox(this, ToQString(message));
  control->setFocus(Qt::OtherFocusReason);
  return false;
}

// Checks run in the order of the form and stop at the first failure, so only one warning shows.
bool TFormBookmarkItemEdit::ValidateInput() {
  if (ComboBoxBook->currentIndex() < 0) {
    return Refuse(ComboBoxBook, u"ブックが選択されていません。");
  }
  if (ComboBoxWorksheet->currentIndex() < 0) {
    return Refuse(ComboBoxWorksheet, u"ワークシートが選択されていません。");
  }
  if (GetColumnIndex() == -1) {
    return Refuse(EditCol, u"列には「A」から「" + LastColumnLetters(ColumnCount) +
                               u"」までの列名を入力してください。");
  }
  if (GetRowIndex() == -1) {
    return Refuse(EditRow, u"行には「1」から「" + kestrine::IntToStr(RowCount) +
                               u"」までの行番号を入力してください。");
  }
  return true;
}

void TFormBookmarkItemEdit::ComboBoxBookChange() {
  // Activating the workbook already loaded rereads nothing.
  if (ComboBoxBook->currentIndex() == LastBookIndex) return;
  if (!Connection) throw Exception(kNoConnection);
  TCursorHourGlass hourGlass;
  // Cleared before reading: if the read throws, no sheet stays selected and ValidateInput refuses
  // until a load succeeds.
  ComboBoxWorksheet->clear();
  // Set before asking the application: choosing the same workbook after a failure does not
  // retry.
  LastBookIndex = ComboBoxBook->currentIndex();
  Excel::TWorkbook book = Connection->Workbooks().Item(GetBookName());
  Excel::ForEachVisibleSheet(
      book, [&](const UnicodeString& name) { ComboBoxWorksheet->addItem(ToQString(name)); });
  // With no visible sheet, ColumnCount and RowCount keep the previous sheet's values.
  if (ComboBoxWorksheet->count() > 0) {
    ComboBoxWorksheet->setCurrentIndex(0);
    ComboBoxWorksheetChange();
  }
  // Reached only when nothing threw, so the message means success.
  SetStatusText(ToQString(kSheetsLoaded));
}

// The workbook and sheet are looked up again by name each time. The size read here sets both the
// limits of the getters and the ranges in the two boxes' hints.
void TFormBookmarkItemEdit::ComboBoxWorksheetChange() {
  if (!Connection) throw Exception(kNoConnection);
  Excel::TWorksheet sheet =
      Connection->Workbooks().Item(GetBookName()).WorkSheets().Item(GetSheetName());
  ColumnCount = sheet.Columns().Count();
  RowCount = sheet.Rows().Count();
  SetHint(EditCol,
          u"「A」から「" + LastColumnLetters(ColumnCount) + u"」までの列名を入力してください。");
  SetHint(EditRow,
          u"「1」から「" + kestrine::IntToStr(RowCount) + u"」までの行番号を入力してください。");
}

void TFormBookmarkItemEdit::BtnOkClick() {
  // On a refusal the dialog stays open with focus on the control at fault.
  if (ValidateInput()) accept();
}

void TFormBookmarkItemEdit::BtnRefferClick() {
  if (!ValidateInput()) return;
  try {
    TCursorHourGlass hourGlass;
    // A connection of its own: the command's may be busy or gone.
    const std::unique_ptr<TExcel> excel = TExcel::Connect();
    if (!excel) throw Exception(kestrine::app::NoConnectionText());
    // The getters are 0-based; ActivateSheet takes a 1-based column and row.
    excel->ActivateSheet(GetBookName(), GetSheetName(), GetColumnIndex() + 1, GetRowIndex() + 1);
  } catch (const Exception& e) {
    // The warning box shows every line of the message; the status bar takes only the first.
    const QString message = ToQString(e.Message());
    kestrine::app::ShowWarningBox(this, message);
    SetStatusText(kestrine::app::StatusLine(message));
  }
}

QString TFormBookmarkItemEdit::GetStatusText() const {
  return StatusBar1->currentMessage();
}

void TFormBookmarkItemEdit::SetStatusText(const QString& text) {
  StatusBar1->showMessage(text);
}

// A dialog has no status bar of its own for these events, so the tip is shown here and the event
// ends.
bool TFormBookmarkItemEdit::event(QEvent* event) {
  // The long hint of the control under the pointer.
  if (event->type() == QEvent::StatusTip) {
    SetStatusText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QDialog::event(event);
}
