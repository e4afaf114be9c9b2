// The yardstick for the start-up benchmark: a static Qt window with one Japanese label, which
// reports the end of its first idle pass as kestrine.exe does (KESTRINE_STARTUP_EVENT).
#include <windows.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.resize(228, 286);
  window.setCentralWidget(new QLabel(QStringLiteral("ブックマーク"), &window));
  bool done = false;
  QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &window, [&] {
        if (done || !window.windowHandle() || !window.windowHandle()->isExposed()) return;
        done = true;
        wchar_t name[256] = {};
        const DWORD length = GetEnvironmentVariableW(L"KESTRINE_STARTUP_EVENT", name, 256);
        if (length == 0 || length >= 256) return;
        if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
          SetEvent(event);
          CloseHandle(event);
        }
      });
  window.show();
  return QApplication::exec();
}
