#pragma once
// Waits for the tray host to dock the real tray icon, and clicks on it.
#include <QSystemTrayIcon>
#include <string>

#include "GuiFixture.h"
#include "support/XDisplay.h"

namespace kestrine::test {

// Before the host has docked it, the icon reports a valid geometry at the screen's origin,
// where a click reaches the window manager's root menu instead. A busy host may still be
// placing it after that: docked means where it has stayed for a moment. Returns that place,
// or an empty rectangle when it never got there.
inline QRect WaitUntilDocked(const QSystemTrayIcon* icon) {
  const auto placed = [icon] {
    const QRect r = icon->geometry();
    return r.isValid() && r.topLeft() != QPoint(0, 0);
  };
  if (!WaitFor(5000, placed)) return {};
  QRect settled;
  const bool still = WaitFor(3000, [&] {
    const QRect now = icon->geometry();
    if (now == settled) return true;
    settled = now;
    RunFor(150);
    return false;
  });
  return still && placed() ? settled : QRect();
}

inline bool ClickTrayIcon(const QSystemTrayIcon* icon, int button) {
  const QRect settled = WaitUntilDocked(icon);
  if (settled.isEmpty()) return false;
  const QPoint centre = settled.center();
  RunCommand("xdotool mousemove " + std::to_string(centre.x()) + " " + std::to_string(centre.y()) +
             " click " + std::to_string(button));
  return true;
}

}  // namespace kestrine::test
