#pragma once
// One copy per settings file, as the program uses it: a later start brings the running copy's
// main window up and ends, without reading or writing the file.
#include <functional>
#include <memory>
#include <optional>

#include "platform/SingleInstance.h"

class QObject;

namespace kestrine::app {

struct InstanceGuard {
  std::unique_ptr<platform::SingleInstance> instance;  // null: run without a guard
  std::optional<int> exitCode;                         // set: end the program with it
};

// Before the application object exists; the arguments serve only the message box shown when
// a running copy does not answer.
InstanceGuard GuardInstance(int& argc, char** argv);

// A later start runs `show` from the event loop, while `owner` exists.
void ServeLaterStarts(platform::SingleInstance* instance, QObject* owner,
                      std::function<void()> show);

}  // namespace kestrine::app
