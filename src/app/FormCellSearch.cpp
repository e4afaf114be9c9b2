/*
 * A window that searches cell text in the open workbooks without freezing the interface.
 * StartSearch connects and creates a CellSearch, and a zero-interval timer then calls RunSlice,
 * which runs Step repeatedly within a time budget. Hits reported through OnHit are queued in
 * pendingRows_, and ShowPendingRows adds them to the list in batches. Finish stops the timer,
 * flushes the queued rows, drops the search and shows the result. Activating a row calls OnJump;
 * after a jump made while no search runs, rows whose book is no longer open are greyed.
 */
#include "app/FormCellSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "app/Application.h"
#include "app/Messages.h"
#include "app/NoConnection.h"
#include "app/QtText.h"
#include "app/native/Topmost.h"
#include "base/Exception.h"
#include "bookmarks/CsvUtility.h"

using kestrine::app::ToQString;

namespace {

const char16_t kTitle[] = u"セルの検索";
constexpr int kWidth = 560, kHeight = 420;
// One slice of steps keeps the event loop this long at most, plus the call it is in.
constexpr qint64 kSliceNs = 8'000'000;
// While a search runs, queued hits reach the list at most this often, and once more at the end, so
// a fast search does not change the list on every hit.
constexpr qint64 kRowsShownEveryMs = 100;
// What a row shows of a cell's text.
constexpr int kShownLength = 80;

// Follows the order of the header labels and also indexes the column widths.
enum Column { kBook, kSheet, kCell, kText };

// Line breaks become blanks so that a row stays on one line; a text longer than 80 characters
// keeps its first 80 and gains an ellipsis.
QString Shortened(const UnicodeString& text) {
  QString shown = ToQString(text);
  shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (shown.size() > kShownLength) shown = shown.left(kShownLength) + QStringLiteral("…");
  return shown;
}

// The hit's column is 1-based while IndexToColumnLetters takes a 0-based index; for column 1, row
// 5, the letters come from index 0, followed by 5.
QString CellName(int column, int row) {
  return ToQString(TCsvUtility::IndexToColumnLetters(column - 1)) + QString::number(row);
}

// Uses English digit grouping whatever the system locale, so 12345 shows as 12,345.
QString Count(size_t n) {
  return QLocale(QLocale::English).toString(static_cast<qulonglong>(n));
}

}  // namespace

TFormCellSearch::TFormCellSearch() : QWidget(nullptr, Qt::Window) {
  setObjectName(QStringLiteral("FormCellSearch"));
  setWindowTitle(QString::fromUtf16(kTitle));
  // The main window's close ends the program, whether this window is open or not.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(kWidth, kHeight);

  auto* label = new QLabel(QStringLiteral("検索する文字列(&N):"), this);
  EditText = new QLineEdit(this);
  EditText->setObjectName(QStringLiteral("EditText"));
  label->setBuddy(EditText);
  ButtonSearch = new QPushButton(QStringLiteral("検索(&S)"), this);
  ButtonSearch->setObjectName(QStringLiteral("ButtonSearch"));
  ButtonStop = new QPushButton(QStringLiteral("中止"), this);
  ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
  ButtonStop->setEnabled(false);
  for (QPushButton* button : {ButtonSearch, ButtonStop}) button->setAutoDefault(false);

  CheckBoxMatchCase = new QCheckBox(QStringLiteral("大文字と小文字を区別する"), this);
  CheckBoxMatchCase->setObjectName(QStringLiteral("CheckBoxMatchCase"));
  CheckBoxMatchByte = new QCheckBox(QStringLiteral("全角と半角を区別する"), this);
  CheckBoxMatchByte->setObjectName(QStringLiteral("CheckBoxMatchByte"));
  CheckBoxWholeCell = new QCheckBox(QStringLiteral("セル内容が完全に同一であるもの"), this);
  CheckBoxWholeCell->setObjectName(QStringLiteral("CheckBoxWholeCell"));
  auto* scope = new QGroupBox(QStringLiteral("検索する範囲"), this);
  RadioAllBooks = new QRadioButton(QStringLiteral("すべてのブック"), scope);
  RadioAllBooks->setObjectName(QStringLiteral("RadioAllBooks"));
  RadioActiveBook = new QRadioButton(QStringLiteral("アクティブなブック"), scope);
  RadioActiveBook->setObjectName(QStringLiteral("RadioActiveBook"));
  RadioAllBooks->setChecked(true);

  ListHits = new QTreeWidget(this);
  ListHits->setObjectName(QStringLiteral("ListHits"));
  ListHits->setRootIsDecorated(false);
  ListHits->setUniformRowHeights(true);
  ListHits->setSelectionMode(QAbstractItemView::SingleSelection);
  ListHits->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListHits->setHeaderLabels({QStringLiteral("ブック"), QStringLiteral("シート"),
                             QStringLiteral("セル"), QStringLiteral("内容")});
  ListHits->header()->setStretchLastSection(true);
  ListHits->setColumnWidth(kBook, 140);
  ListHits->setColumnWidth(kSheet, 100);
  ListHits->setColumnWidth(kCell, 70);
  LabelProgress = new QLabel(this);
  LabelProgress->setObjectName(QStringLiteral("LabelProgress"));

  auto* line = new QHBoxLayout;
  line->addWidget(label);
  line->addWidget(EditText, 1);
  line->addWidget(ButtonSearch);
  line->addWidget(ButtonStop);
  auto* checks = new QVBoxLayout;
  checks->addWidget(CheckBoxMatchCase);
  checks->addWidget(CheckBoxMatchByte);
  checks->addWidget(CheckBoxWholeCell);
  auto* scopeLayout = new QVBoxLayout(scope);
  scopeLayout->addWidget(RadioAllBooks);
  scopeLayout->addWidget(RadioActiveBook);
  auto* options = new QHBoxLayout;
  options->addLayout(checks);
  options->addWidget(scope);
  options->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  layout->addLayout(line);
  layout->addLayout(options);
  layout->addWidget(ListHits, 1);
  layout->addWidget(LabelProgress);

  // With interval 0, the timer fires again once the event loop has handled what is pending, so
  // slices alternate with input and painting.
  stepper_ = new QTimer(this);
  stepper_->setInterval(0);
  connect(stepper_, &QTimer::timeout, this, kestrine::app::Reported([this] { RunSlice(); }));
  connect(ButtonSearch, &QPushButton::clicked, this,
          kestrine::app::Reported([this] { StartSearch(); }));
  connect(ButtonStop, &QPushButton::clicked, this, [this] { StopSearch(); });
  connect(ListHits, &QTreeWidget::itemActivated, this,
          kestrine::app::Reported([this] { JumpToRow(ListHits->currentIndex().row()); }));
  auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
  connect(next, &QShortcut::activated, this,
          kestrine::app::Reported([this] { JumpToNeighbour(1); }));
  auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
  connect(previous, &QShortcut::activated, this,
          kestrine::app::Reported([this] { JumpToNeighbour(-1); }));
  // Return in the edit starts a search through eventFilter.
  EditText->installEventFilter(this);
}

TFormCellSearch::~TFormCellSearch() = default;

// Only a hidden window is centred again: on the cursor's screen, else on near's screen, else on
// the primary one. A visible window keeps its place.
void TFormCellSearch::Open(QWidget* near, bool onTop) {
  if (!isVisible()) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen && near) screen = near->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  kestrine::native::SetOwnWindowOnTop(this, onTop);
  showNormal();
  raise();
  activateWindow();
  EditText->setFocus(Qt::ActiveWindowFocusReason);
  EditText->selectAll();
}

// An empty query is ignored. A running search is stopped first, then all per-search state is reset
// before connecting; without a connection, the search finishes at once with a warning.
void TFormCellSearch::StartSearch() {
  if (EditText->text().isEmpty()) return;
  StopSearch();
  ListHits->clear();
  hits_.clear();
  pendingRows_.clear();
  sinceRowsShown_.start();
  closedBooks_.clear();
  notesShown_ = 0;
  note_.clear();
  longestSliceNs_ = 0;
  longestStepNs_ = 0;
  LabelProgress->setToolTip(QString());

  std::unique_ptr<TExcel> excel = TExcel::Connect();
  if (!excel) {
    Finish(ToQString(kestrine::app::NoConnectionText()), true);
    return;
  }
  CellSearchOptions options;
  options.text = kestrine::app::ToUnicodeString(EditText->text());
  options.matchCase = CheckBoxMatchCase->isChecked();
  options.matchByte = CheckBoxMatchByte->isChecked();
  options.wholeCell = CheckBoxWholeCell->isChecked();
  options.activeBookOnly = RadioActiveBook->isChecked();
  search_ = std::make_unique<CellSearch>(std::move(excel), std::move(options));
  // The index is where the hit stands in search_->Hits(); here the row is only queued.
  search_->OnHit = [this](size_t index) { AddRow(index); };
  ButtonStop->setEnabled(true);
  SetProgress(QStringLiteral("ブックを読み込んでいます…"));
  stepper_->start();
}

void TFormCellSearch::StopSearch() {
  if (!search_) return;
  Finish(QStringLiteral("検索を中止しました。%1 件見つかりました。").arg(Count(hits_.size())),
         false);
}

// Calls Step until it reports no more work or the 8 ms slice is used up; a single step may overrun
// the slice. The longest slice and the longest step are recorded.
void TFormCellSearch::RunSlice() {
  if (!search_) return;
  QElapsedTimer slice;
  slice.start();
  bool more = true;
  while (more && slice.nsecsElapsed() < kSliceNs) {
    const qint64 before = slice.nsecsElapsed();
    more = search_->Step();
    longestStepNs_ = std::max(longestStepNs_, slice.nsecsElapsed() - before);
  }
  // Rows are flushed at the end of the search, or once 100 ms have passed since the last flush.
  if (!more || sinceRowsShown_.elapsed() >= kRowsShownEveryMs) ShowPendingRows();
  longestSliceNs_ = std::max(longestSliceNs_, slice.nsecsElapsed());
  const auto& notes = search_->Notes();
  // When there are new notes, the latest joins the progress text and all of them go to the
  // tooltip.
  if (notes.size() > notesShown_) {
    note_ = ToQString(notes.back());
    QStringList all;
    for (const UnicodeString& n : notes) all.append(ToQString(n));
    LabelProgress->setToolTip(all.join(QLatin1Char('\n')));
    notesShown_ = notes.size();
  }
  GreyClosedBooks(search_->ClosedBooks());
  if (more) {
    // Until the first sheet starts, the loading text stays.
    if (search_->SheetNumber() > 0) {
      SetProgress(
          QStringLiteral("シート %1 / %2").arg(search_->SheetNumber()).arg(search_->SheetCount()));
    }
    return;
  }
  const QString found = hits_.empty()
                            ? QStringLiteral("見つかりませんでした。")
                            : QStringLiteral("%1 件見つかりました。").arg(Count(hits_.size()));
  // Capped, Failed and Disconnected each get their own message; any other end state counts as a
  // finished search.
  switch (search_->GetState()) {
    case CellSearch::State::Capped:
      Finish(QStringLiteral("見つかったセルが %1 件に達したため、検索を止めました。")
                 .arg(Count(CellSearch::kMaxHits)),
             false);
      break;
    case CellSearch::State::Failed:
      Finish(ToQString(search_->Failure()), true);
      break;
    case CellSearch::State::Disconnected:
      Finish(QString::fromUtf16(kestrine::app::kNoConnection), true);
      break;
    default:
      Finish(QStringLiteral("検索が終わりました。") + found, false);
      break;
  }
}

// The hit is copied now, together with its index; the list receives it at the next
// ShowPendingRows.
void TFormCellSearch::AddRow(size_t index) {
  pendingRows_.emplace_back(index, search_->Hits()[index]);
}

// Each index is the hit's position at the time it was reported, so the queued rows are applied in
// order, each going into hits_ and the list at the same place. A run of rows at the end goes in
// with one call; a row in the middle first flushes that run, which keeps the list in step with
// hits_. Example: with 3 hits, pending indices 3, 4 and 1 append two rows together, then insert
// one at row 1.
void TFormCellSearch::ShowPendingRows() {
  sinceRowsShown_.start();
  if (pendingRows_.empty()) return;
  const bool wasEmpty = hits_.empty();
  // Rows that follow each other at the end go in together: one change of the list, not one each.
  QList<QTreeWidgetItem*> appended;
  auto append = [&] {
    ListHits->addTopLevelItems(appended);
    appended.clear();
  };
  for (auto& [index, hit] : pendingRows_) {
    auto* item =
        new QTreeWidgetItem(QStringList{ToQString(hit.book), ToQString(hit.sheet),
                                        CellName(hit.column, hit.row), Shortened(hit.text)});
    if (closedBooks_.count(hit.book) > 0) GreyRow(item);
    const bool atEnd = index == hits_.size();
    hits_.insert(hits_.begin() + static_cast<std::ptrdiff_t>(index), std::move(hit));
    if (atEnd) {
      appended.append(item);
      continue;
    }
    append();
    ListHits->insertTopLevelItem(static_cast<int>(index), item);
  }
  append();
  pendingRows_.clear();
  // The first rows of a search select the top row, so F3 and Shift+F3 step from there.
  if (wasEmpty) ListHits->setCurrentItem(ListHits->topLevelItem(0));
}

// The note count is read before the search is dropped. The modal warning comes last, after the
// label and SearchFinished.
void TFormCellSearch::Finish(const QString& text, bool warn) {
  stepper_->stop();
  ShowPendingRows();
  const size_t skipped = search_ ? search_->Notes().size() : 0;
  search_.reset();
  ButtonStop->setEnabled(false);
  QString shown = text;
  if (skipped > 0) shown += QStringLiteral("（飛ばしたシート %1 枚）").arg(skipped);
  SetProgress(shown);
  emit SearchFinished();
  if (warn) kestrine::app::ShowWarningBox(this, text);
}

void TFormCellSearch::SetProgress(const QString& text) {
  // The last note is added only while a search exists; Finish drops the search first, so the end
  // text stands alone.
  LabelProgress->setText(note_.isEmpty() || !search_ ? text : text + QStringLiteral("　") + note_);
}

QString TFormCellSearch::ProgressText() const {
  return LabelProgress->text();
}

// Adds the names to closedBooks_, and only when one is new are all rows checked and greyed again.
// A greyed row is not restored.
void TFormCellSearch::GreyClosedBooks(const std::vector<UnicodeString>& closed) {
  bool changed = false;
  for (const UnicodeString& book : closed) changed |= closedBooks_.insert(book).second;
  if (!changed) return;
  for (int i = 0; i < ListHits->topLevelItemCount(); ++i)
    if (IsRowGreyed(i)) GreyRow(ListHits->topLevelItem(i));
}

// Gives every column the palette's disabled text colour.
void TFormCellSearch::GreyRow(QTreeWidgetItem* item) const {
  const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
  for (int c = 0; c < ListHits->columnCount(); ++c) item->setForeground(c, grey);
}

bool TFormCellSearch::IsRowGreyed(int row) const {
  return row >= 0 && static_cast<size_t>(row) < hits_.size() &&
         closedBooks_.count(hits_[static_cast<size_t>(row)].book) > 0;
}

// If no connection is made, greying is left as it is. Each hit whose book is not among the open
// names is passed on, duplicates included; GreyClosedBooks skips the names it already knows.
void TFormCellSearch::CheckOpenBooks() {
  std::vector<UnicodeString> closed;
  try {
    const std::unique_ptr<TExcel> excel = TExcel::Connect();
    if (!excel) return;
    const std::vector<UnicodeString> open = OpenBookNames(*excel);
    for (const CellSearchHit& hit : hits_) {
      if (std::find(open.begin(), open.end(), hit.book) == open.end()) closed.push_back(hit.book);
    }
  } catch (const Exception&) {
    return;  // the jump has reported what went wrong
  }
  GreyClosedBooks(closed);
}

// Rows out of range are ignored. Open books are checked again only when no search runs, because a
// running search reports closed books itself in RunSlice.
void TFormCellSearch::JumpToRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= hits_.size()) return;
  ListHits->setCurrentItem(ListHits->topLevelItem(row));
  // A copy: the jump may run a nested event loop (its warning box) that changes the list.
  const CellSearchHit hit = hits_[static_cast<size_t>(row)];
  if (OnJump) OnJump(hit);
  if (!search_) CheckOpenBooks();
}

void TFormCellSearch::JumpToNeighbour(int step) {
  const int count = static_cast<int>(hits_.size());
  if (count == 0) return;
  const int current = ListHits->currentIndex().isValid() ? ListHits->currentIndex().row() : -1;
  // Wraps in both directions: with 5 rows, current 4 and step 1 give 0, and current 0 and step -1
  // give (-1 % 5 + 5) % 5 = 4. With nothing selected, F3 starts at the first row and Shift+F3 at
  // the last.
  const int row =
      current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
  JumpToRow(row);
}

bool TFormCellSearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditText && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The key is consumed so that nothing else acts on Return; exceptions are reported as they
      // are for the button.
      kestrine::app::Reported([this] { StartSearch(); })();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFormCellSearch::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Escape stops a search; with none running it closes the window.
    if (search_) {
      StopSearch();
    } else {
      hide();
    }
    return;
  }
  QWidget::keyPressEvent(event);
}
