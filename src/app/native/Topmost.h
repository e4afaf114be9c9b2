#pragma once

#include <QWidget>
#include <QWindow>

namespace kestrine::native {

// Puts a shown top-level window above all others, or back among them. Only the stacking
// changes: the window keeps its native handle, position and size.
void SetTopmost(QWidget* window, bool topmost);

// One of our own top-level windows, about to show: topmost while the main window stays on top,
// or it opens beneath it. Set before it shows, so it maps straight into its layer, and only on
// a change: on X11 each one gives the window a new X window at its next show. Qt's own flag as
// well, or Qt's raising of a window of an inactive program on Windows takes the state off.
inline void SetOwnWindowOnTop(QWidget* window, bool onTop) {
  if (!window->windowHandle()) window->winId();  // creates the native window
  if (window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, onTop);
  SetTopmost(window, onTop);
}

}  // namespace kestrine::native
