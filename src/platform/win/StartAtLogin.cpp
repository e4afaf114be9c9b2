// Start at login on Windows: the value "Kestrine" under the user's Run key, holding the
// program's quoted path.
#include "platform/StartAtLogin.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "platform/win/WinText.h"

namespace kestrine::platform {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Task Manager notes an entry the user switched off there, without removing it.
constexpr wchar_t kApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t kValueName[] = L"Kestrine";

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

[[noreturn]] void Fail(LSTATUS status) {
  UnicodeString text = u"ログイン時の起動の設定を変更できませんでした。";
  const UnicodeString reason = win::FormatSystemMessage(static_cast<DWORD>(status));
  text += u"\n" + (reason.empty() ? win::HexCode(static_cast<DWORD>(status)) : reason);
  throw Exception(text);
}

// The value's type and bytes; nothing when the key or the value is missing.
std::optional<std::pair<DWORD, std::vector<BYTE>>> ReadValue(const wchar_t* subKey) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  const Key key(opened);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.get(), kValueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::vector<BYTE> data(size);
  if (size > 0 &&
      RegQueryValueExW(key.get(), kValueName, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  data.resize(size);
  return std::make_pair(type, std::move(data));
}

void RemoveValue(const wchar_t* subKey) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) return;
  const Key key(opened);
  RegDeleteValueW(key.get(), kValueName);
}

}  // namespace

bool IsStartAtLogin() {
  const auto run = ReadValue(kRunKey);
  if (!run || (run->first != REG_SZ && run->first != REG_EXPAND_SZ)) return false;
  // Task Manager's "disabled": its record's first byte is odd (2 and 6 mean enabled).
  const auto approved = ReadValue(kApprovedKey);
  return !(approved && !approved->second.empty() && (approved->second[0] & 1) != 0);
}

void SetStartAtLogin(bool on, const UnicodeString& programPath) {
  HKEY opened = nullptr;
  const LSTATUS status = on ? RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0,
                                              KEY_SET_VALUE, nullptr, &opened, nullptr)
                            : RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &opened);
  if (!on && status == ERROR_FILE_NOT_FOUND) return;
  if (status != ERROR_SUCCESS) Fail(status);
  const Key run(opened);
  if (on) {
    // Quoted, since the folder may hold blanks.
    const UnicodeString command = u"\"" + programPath + u"\"";
    const LSTATUS set = RegSetValueExW(run.get(), kValueName, 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(command.c_str()),
                                       static_cast<DWORD>((command.size() + 1) * sizeof(char16_t)));
    if (set != ERROR_SUCCESS) Fail(set);
    // Ticked here on purpose: an earlier "disabled" in Task Manager no longer holds.
    RemoveValue(kApprovedKey);
  } else {
    const LSTATUS removed = RegDeleteValueW(run.get(), kValueName);
    if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) Fail(removed);
  }
}

}  // namespace kestrine::platform
