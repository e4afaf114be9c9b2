#include "app/native/StartupSignal.h"

namespace kestrine::native {

void SignalStartupDone() {}

}  // namespace kestrine::native
