#include "app/InstanceGuard.h"

#include <QApplication>
#include <QObject>
#include <QSocketNotifier>
#include <cstdio>

#include "app/Application.h"
#include "app/QtText.h"
#include "settings/Config.h"

namespace kestrine::app {

namespace {

// Long enough for a copy that is still starting on a busy machine to answer.
constexpr std::chrono::seconds kWait(10);

const char16_t kNoAnswer[] = u"起動中のKestrineが応答しません。";

}  // namespace

InstanceGuard GuardInstance(int& argc, char** argv) {
  UnicodeString key;
  try {
    key = TConfig::GetFileName();
  } catch (...) {
    // No folder for the file: every start of this user shares the one name.
    key = u"Kestrine.ini";
  }
  platform::SingleInstance::Claim claim = platform::SingleInstance::Acquire(key, kWait);
  using Outcome = platform::SingleInstance::Outcome;
  switch (claim.outcome) {
    case Outcome::First:
    case Outcome::Unguarded:
      return {std::move(claim.instance), std::nullopt};
    case Outcome::Signalled:
      return {nullptr, 0};
    case Outcome::NoAnswer:
      break;
  }
  const QString text = ToQString(kNoAnswer);
  std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
  // Started from a menu there is no terminal to read it.
  QApplication application(argc, argv);
  ShowWarningBox(nullptr, text);
  return {nullptr, 1};
}

void ServeLaterStarts(platform::SingleInstance* instance, QObject* owner,
                      std::function<void()> show) {
  if (!instance) return;
  // Queued: the later start waits for the answer, which must not wait for the window.
  instance->SetRequestHandler([owner, show = std::move(show)] {
    QMetaObject::invokeMethod(owner, show, Qt::QueuedConnection);
  });
  QObject::connect(owner, &QObject::destroyed, [instance] { instance->SetRequestHandler({}); });
  if (const int descriptor = instance->WatchDescriptor(); descriptor >= 0) {
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [instance] { instance->Poll(); });
  }
}

}  // namespace kestrine::app
