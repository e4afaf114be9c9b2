/*
 * An empty body: both start-up points are accepted and ignored here.
 */
#include "app/native/StartupSignal.h"

namespace kestrine::native {

void SignalStartup(StartupPoint) {}

}  // namespace kestrine::native
