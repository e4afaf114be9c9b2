// Backends other than COM cannot tell a running application that they cannot reach.
#include "excel/Automation.h"

namespace kestrine::automation {

UnicodeString GetBackendUnreachableHint(const UnicodeString&) {
  return {};
}

}  // namespace kestrine::automation
