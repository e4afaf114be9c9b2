/*
 * Shows the system's start-at-login record in one check box and writes it back only on Apply.
 * wasOn_ holds the state as last read or written, so Apply can tell a change from nothing to do.
 */
#include "app/StartAtLoginGroup.h"

#include <QCheckBox>

#include "app/Application.h"
#include "app/QtText.h"
#include "base/Exception.h"
#include "platform/Platform.h"
#include "platform/StartAtLogin.h"

StartAtLoginGroup::StartAtLoginGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("起動"), parent), wasOn_(kestrine::platform::IsStartAtLogin()) {
  setObjectName(QStringLiteral("GroupBoxStartAtLogin"));
  CheckBoxStartAtLogin = new QCheckBox(QStringLiteral("ログイン時にKestrineを起動する"), this);
  CheckBoxStartAtLogin->setObjectName(QStringLiteral("CheckBoxStartAtLogin"));
  CheckBoxStartAtLogin->setGeometry(8, 20, 265, 17);
  CheckBoxStartAtLogin->setChecked(wasOn_);
}

// wasOn_ changes only after a successful write, so after a failure the next Apply tries again.
void StartAtLoginGroup::Apply() {
  const bool on = CheckBoxStartAtLogin->isChecked();
  if (!on && !wasOn_) return;
  try {
    kestrine::platform::SetStartAtLogin(on, kestrine::platform::ExecutablePath());
    wasOn_ = on;
  } catch (const Exception& e) {
    kestrine::app::ShowWarningBox(window(), kestrine::app::ToQString(e.Message()));
  }
}
