#pragma once
// The cell search window: cell contents across the open workbooks through the application's
// own Find, run in steps from the event loop, hits listed as they come.
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

#include "base/UnicodeString.h"
#include "excel/CellSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TFormCellSearch : public QWidget {
  Q_OBJECT

 public:
  TFormCellSearch();
  ~TFormCellSearch() override;

  QLineEdit* EditText;
  QPushButton* ButtonSearch;
  QPushButton* ButtonStop;  // 中止
  QCheckBox* CheckBoxMatchCase;
  QCheckBox* CheckBoxMatchByte;
  QCheckBox* CheckBoxWholeCell;
  QRadioButton* RadioAllBooks;
  QRadioButton* RadioActiveBook;
  QTreeWidget* ListHits;  // ブック, シート, セル, 内容
  QLabel* LabelProgress;

  // Shows the window in front on `screen` (or where it was), typing into the text box.
  // `onTop`: over a main window that stays on top, this one must too, or it opens beneath it.
  void Open(QWidget* near, bool onTop = false);
  // Starts a search with what the controls hold; nothing for an empty text.
  void StartSearch();
  // Stops a running search between two calls.
  void StopSearch();
  bool IsSearching() const { return search_ != nullptr; }
  // Moves to the next (or previous) hit, round at the ends, and jumps there.
  void JumpToNeighbour(int step);
  void JumpToRow(int row);

  const std::vector<CellSearchHit>& Hits() const { return hits_; }
  bool IsRowGreyed(int row) const;
  QString ProgressText() const;

  // Takes the user to the hit's cell; reports its own failures.
  std::function<void(const CellSearchHit&)> OnJump;

  // The longest time one slice of steps kept the event loop, since the last search started.
  qint64 LongestSliceNs() const { return longestSliceNs_; }
  // The longest single step of the last search: one call to the spreadsheet.
  qint64 LongestStepNs() const { return longestStepNs_; }

 signals:
  void SearchFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RunSlice();
  void AddRow(size_t index);
  void ShowPendingRows();
  void Finish(const QString& text, bool warn);
  void SetProgress(const QString& text);
  void GreyClosedBooks(const std::vector<UnicodeString>& closed);
  void GreyRow(QTreeWidgetItem* item) const;
  void CheckOpenBooks();

  std::unique_ptr<CellSearch> search_;
  std::vector<CellSearchHit> hits_;
  // Hits found but not listed yet, with the row each takes: the list is drawn anew after
  // every change, so rows are added a few times a second, not after every slice.
  std::vector<std::pair<size_t, CellSearchHit>> pendingRows_;
  QElapsedTimer sinceRowsShown_;
  std::set<UnicodeString> closedBooks_;
  QTimer* stepper_;
  qint64 longestSliceNs_ = 0;
  qint64 longestStepNs_ = 0;
  size_t notesShown_ = 0;
  QString note_;
};
