/*
 * Keeps a process-wide table of active objects by program id and consults it before the platform
 * backend. Registering replaces any entry under the same id, and revoking an absent id does
 * nothing.
 */
#include "excel/Automation.h"

#include <map>

namespace {
// A function-local static, so the table exists by its first use.
std::map<UnicodeString, ActiveObject>& Table() {
  static std::map<UnicodeString, ActiveObject> table;
  return table;
}
}  // namespace

void RegisterActiveObject(const UnicodeString& progId, ActiveObject object) {
  Table()[progId] = std::move(object);
}

void RevokeActiveObject(const UnicodeString& progId) { Table().erase(progId); }

std::optional<ActiveObject> GetActiveObject(const UnicodeString& progId) {
  if (auto it = Table().find(progId); it != Table().end()) return it->second;
  return kestrine::automation::GetBackendActiveObject(progId);
}

UnicodeString UnreachableHint(const UnicodeString& progId) {
  return kestrine::automation::GetBackendUnreachableHint(progId);
}
