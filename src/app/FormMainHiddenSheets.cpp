// The main window's side of hidden sheets in the finder: the question, showing the sheet in the
// spreadsheet, and the jump.
#include <QMessageBox>
#include <QPushButton>

#include "app/Application.h"
#include "app/CursorHourGlass.h"
#include "app/FormMain.h"
#include "app/Messages.h"
#include "app/NoConnection.h"
#include "app/QtText.h"
#include "base/Exception.h"
#include "excel/Excel.h"

using kestrine::app::ToQString;

void TFormMain::ShowHiddenSheetAndJump(const UnicodeString& book, const UnicodeString& sheet) {
  if (!kestrine::app::ShowConfirmationBox(
          this, ToQString(kestrine::FormatS(u"シート「%s」は非表示です。表示して移動しますか？",
                                            {sheet}))))
    return;
  QString message;
  try {
    TCursorHourGlass hourGlass;
    const std::unique_ptr<TExcel> excel = TExcel::Connect();
    if (!excel) {
      message = ToQString(kestrine::app::NoConnectionText());
    } else {
      try {
        // -1 shows a hidden and a very hidden sheet alike.
        excel->Workbooks().Item(book).WorkSheets().Item(sheet).SetVisible(-1);
      } catch (const Exception& e) {
        // A protected workbook structure, in the application's own words where it has them.
        throw Exception(
            kestrine::FormatS(u"シート「%s」を表示できませんでした。\n%s", {sheet, e.Message()}));
      }
    }
  } catch (const Exception& e) {
    message = ToQString(e.Message());
  }
  if (!message.isEmpty()) {
    WarnAndShowStatus(message);
    return;
  }
  ActivateInExcel(book, sheet, -1, -1);
  // The sheet is visible now: the tree, the tray menu and the finder list it as any other.
  ActionBookReloadExecute();
}
