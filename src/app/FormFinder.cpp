/*
 * A finder window that filters a list of sheets and bookmarks as the user types. SetRows stores
 * the owner's rows and builds one match key per row, and Filter turns the query into words, ranks
 * those keys and moves rows of closed workbooks after the rest. The list model holds no items of
 * its own: it reads the finder's shown_ and rows_ on each call, so every change to them goes
 * through its Reset. The delegate draws each row as an image, the row text and the greyed workbook
 * text. Keys typed in the text box are caught by the event filter, and choosing a row hides the
 * window before OnChoose runs.
 */
#include "app/FormFinder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "app/native/Topmost.h"

using kestrine::app::MakeFinderKey;
using kestrine::app::RankMatches;
using kestrine::app::SearchWords;

namespace {

const char16_t kTitle[] = u"シートの検索";
const char16_t kNoMatch[] = u"一致するシートはありません。";
const char16_t kHiddenMark[] = u"（非表示）";
const char16_t kClosedBook[] = u"（閉じたブック）";
// The delegate draws this text greyed after the row text; an empty string draws nothing there.
constexpr int kBookRole = Qt::UserRole;
// Hidden sheets and bookmarks of closed workbooks are drawn greyed, yet they can be chosen.
constexpr int kGreyedRole = Qt::UserRole + 1;
// Open centres the window by this size until it has been shown and has a frame size of its own.
constexpr int kWidth = 420, kHeight = 360;

}  // namespace

// The rows the finder shows, read straight from its vectors: a keystroke resets the model
// instead of making an item per row.
class TFinderListModel : public QAbstractListModel {
 public:
  TFinderListModel(const TFormFinder& finder, QIcon sheetImage, QIcon bookmarkImage,
                   QObject* parent)
      : QAbstractListModel(parent),
        finder_(finder),
        sheetImage_(std::move(sheetImage)),
        bookmarkImage_(std::move(bookmarkImage)) {}

  // The change runs between begin and end, so the view never reads shown_ or noMatch_ while they
  // are half updated.
  void Reset(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
  }

  // The list is flat, so child indexes have no rows. The no-match state shows one line even though
  // shown_ is empty.
  int rowCount(const QModelIndex& parent) const override {
    if (parent.isValid()) return 0;
    if (finder_.ShowsNoMatch()) return 1;
    return static_cast<int>(finder_.Shown().size());
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // The no-match line is greyed and can be neither selected nor chosen.
    if (finder_.ShowsNoMatch() || !index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (finder_.ShowsNoMatch()) {
      return role == Qt::DisplayRole ? QVariant(QString::fromUtf16(kNoMatch)) : QVariant();
    }
    // The view row indexes shown_, and shown_ holds indices into rows_. Both lookups use at, which
    // throws if the index is out of range.
    const TFinderRow& row = finder_.Row(finder_.Shown().at(static_cast<size_t>(index.row())));
    const bool bookmark = row.kind == TFinderRow::Kind::Bookmark;
    const bool hidden = row.kind == TFinderRow::Kind::HiddenSheet;
    const QString text = hidden ? row.text + QString::fromUtf16(kHiddenMark) : row.text;
    switch (role) {
      case Qt::DisplayRole:
        return text;
      case Qt::ToolTipRole:
        // A sheet's tool tip puts its workbook first, for example "Book1.xlsx / Sheet1", and a
        // hidden sheet keeps its mark in it.
        return bookmark ? text : row.book + QStringLiteral(" / ") + text;
      case Qt::DecorationRole:
        return bookmark ? bookmarkImage_ : sheetImage_;
      case kBookRole:
        return row.closed ? QString::fromUtf16(kClosedBook) : row.book;
      case kGreyedRole:
        return hidden || row.closed;
      default:
        return {};
    }
  }

 private:
  const TFormFinder& finder_;
  QIcon sheetImage_, bookmarkImage_;
};

namespace {

// The image, the sheet name, and the workbook's name after it in the greyed text colour. Drawn
// as plain runs of text: the style's own item drawing lays out every row's text as a paragraph,
// the larger part of a keystroke's cost.
class FinderRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Background and selection, without the text.
    const QString text = item.text;
    // The style draws only the background and the selection here; the icon and both runs of text
    // are drawn below.
    item.text.clear();
    item.icon = QIcon();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

    // Hidden sheets and closed-book rows keep Qt's enabled flag so they can still be selected, but
    // they are drawn with disabled colours.
    const bool enabled =
        (item.state & QStyle::State_Enabled) && !index.data(kGreyedRole).toBool();
    const bool selected = item.state & QStyle::State_Selected;
    const QRect rect = item.rect.adjusted(kMargin, 0, -kMargin, 0);
    int left = rect.left();
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (!icon.isNull()) {
      const QRect iconRect(left, rect.top() + (rect.height() - kIcon) / 2, kIcon, kIcon);
      icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
      left += kIcon + kMargin;
    }
    const QFontMetrics& metrics = item.fontMetrics;
    const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(
        item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    QRect textRect(left, rect.top(), rect.right() - left, rect.height());
    // The text is measured once: the width decides whether to elide it and where the workbook text
    // starts.
    const int textWidth = metrics.horizontalAdvance(text);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      textWidth <= textRect.width()
                          ? text
                          : metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    const QString book = index.data(kBookRole).toString();
    // The workbook text starts three space widths after the full text width, even when the text
    // was elided. Example: the row text starts at 22, the rect ends at 400 and the text is 390
    // wide, so the book would start past 412, the width is not positive and the book is skipped.
    textRect.setLeft(left + textWidth + metrics.horizontalAdvance(QLatin1Char(' ')) * 3);
    if (!book.isEmpty() && textRect.width() > 0) {
      painter->setPen(selected ? item.palette.color(QPalette::HighlightedText)
                               : item.palette.color(QPalette::Disabled, QPalette::Text));
      painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                        metrics.elidedText(book, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Every row has the same height: the larger of the font height and the icon height, plus 4.
    // This matches the uniform item sizes set on the view.
    return QSize(option.rect.width(), std::max(option.fontMetrics.height(), kIcon) + 4);
  }

 private:
  static constexpr int kMargin = 3, kIcon = 16;
};

}  // namespace

TFormFinder::TFormFinder(const QIcon& sheetImage, const QIcon& bookmarkImage)
    : QWidget(nullptr, Qt::Window) {
  setObjectName(QStringLiteral("FormFinder"));
  setWindowTitle(QString::fromUtf16(kTitle));
  // The main window's close ends the program, whether the finder is open or not.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(kWidth, kHeight);

  EditQuery = new QLineEdit(this);
  EditQuery->setObjectName(QStringLiteral("EditQuery"));
  ListMatches = new QListView(this);
  ListMatches->setObjectName(QStringLiteral("ListMatches"));
  // Equal rows: the view lays out a reset list without measuring every row.
  ListMatches->setUniformItemSizes(true);
  ListMatches->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListMatches->setSelectionMode(QAbstractItemView::SingleSelection);
  // With no focus, the list never takes the keyboard from the text box, which forwards the
  // navigation keys to it.
  ListMatches->setFocusPolicy(Qt::NoFocus);
  ListMatches->setItemDelegate(new FinderRowDelegate(ListMatches));
  model_ = new TFinderListModel(*this, sheetImage, bookmarkImage, this);
  ListMatches->setModel(model_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  layout->addWidget(EditQuery);
  layout->addWidget(ListMatches);

  EditQuery->installEventFilter(this);
  connect(EditQuery, &QLineEdit::textChanged, this, &TFormFinder::Filter);
  connect(ListMatches, &QListView::doubleClicked, this,
          [this](const QModelIndex& index) { Choose(index.row()); });
}

TFormFinder::~TFormFinder() = default;

// The keys are kept in the same order as rows_, so the indices RankMatches returns index rows_.
// Closed rows get an empty book in their key, so their kept workbook name plays no part in
// matching. The last step filters again with the current text.
void TFormFinder::SetRows(std::vector<TFinderRow> rows, std::vector<int> recent) {
  rows_ = std::move(rows);
  recent_ = std::move(recent);
  keys_.clear();
  keys_.reserve(rows_.size());
  for (const TFinderRow& row : rows_) {
    keys_.push_back(MakeFinderKey(row.kind == TFinderRow::Kind::Bookmark, row.text,
                                  row.closed ? QString() : row.book));
    keys_.back().hidden = row.kind == TFinderRow::Kind::HiddenSheet;
  }
  Filter(EditQuery->text());
}

// Clearing an empty box emits no textChanged, so Filter is called directly. Clearing a box that
// holds text refilters through the textChanged connection.
void TFormFinder::Open(QScreen* screen, bool onTop) {
  // A query left from the last opening would hide the recent places.
  if (EditQuery->text().isEmpty()) {
    Filter(QString());
  } else {
    EditQuery->clear();
  }
  if (screen) {
    const QRect area = screen->availableGeometry();
    // Example: an available area of 1920x1040 at the origin has its centre at (959,519). Minus
    // half of 420x360, the window moves to (749,339).
    const QSize size = isVisible() ? frameGeometry().size() : QSize(kWidth, kHeight);
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  kestrine::native::SetOwnWindowOnTop(this, onTop);
  showNormal();
  raise();
  activateWindow();
  EditQuery->setFocus(Qt::ActiveWindowFocusReason);
}

void TFormFinder::Filter(const QString& query) {
  model_->Reset([&] {
    const QStringList words = SearchWords(query);
    // With no words, the recent list is shown and the no-match line never is. An empty recent list
    // therefore shows an empty list.
    if (words.isEmpty()) {
      shown_ = recent_;
      noMatch_ = false;
    } else {
      shown_ = RankMatches(keys_, words);
      // Because the partition is stable, the ranking order holds within the open rows and within
      // the closed rows.
      std::stable_partition(shown_.begin(), shown_.end(),
                            [this](int row) { return !rows_[static_cast<size_t>(row)].closed; });
      noMatch_ = shown_.empty();
    }
  });
  // When nothing matched, shown_ is empty and no row is made current.
  if (!shown_.empty()) ListMatches->setCurrentIndex(model_->index(0));
}

void TFormFinder::Choose(int listRow) {
  // A row copied from rows_ stays valid even if OnChoose calls SetRows.
  if (noMatch_ || listRow < 0 || listRow >= static_cast<int>(shown_.size())) return;
  // A copy: the owner's jump may hand the finder new rows.
  const TFinderRow row = rows_.at(static_cast<size_t>(shown_[static_cast<size_t>(listRow)]));
  // The finder is hidden first, so the owner's jump runs with the finder already closed.
  hide();
  if (OnChoose) OnChoose(row);
}

bool TFormFinder::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditQuery && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        // The list moves its selection; the focus stays in the box.
        QCoreApplication::sendEvent(ListMatches, event);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        const QModelIndex current = ListMatches->currentIndex();
        // Enter with no current row tries row 0. Choose ignores it when the list is empty or shows
        // the no-match line.
        Choose(current.isValid() ? current.row() : 0);
        return true;
      }
      case Qt::Key_Escape:
        hide();
        return true;
      case Qt::Key_Left:
      case Qt::Key_Right: {
        // Only Alt alone goes to back and forward. Any other modifiers fall through to the text
        // box, where the arrows move the text cursor.
        if (key->modifiers() != Qt::AltModifier) break;
        const auto step = key->key() == Qt::Key_Left ? OnBack : OnForward;
        hide();
        if (step) step();
        return true;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
