// Start at login on Windows, against the registry of the test prefix: the Run key's value
// "Kestrine" with the quoted path, corrected when the program moved, and Task Manager's own
// "disabled" read as off.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "platform/StartAtLogin.h"

namespace {

// Both keys live under HKEY_CURRENT_USER; the program's entry in each is the value "Kestrine".
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kApprovedKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

struct Value {
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Reads the value "Kestrine" under the given key, or nothing when the key or the value is absent
// or a read fails.
std::optional<Value> ReadValue(const wchar_t* subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return std::nullopt;
  Value value;
  DWORD size = 0;
  // The first query passes no buffer and learns only the size; the second fills a buffer of
  // exactly that size.
  LSTATUS status = RegQueryValueExW(key, L"Kestrine", nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.data.resize(size);
    status = RegQueryValueExW(key, L"Kestrine", nullptr, &value.type, value.data.data(), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// The Run value as text, with its type checked.
std::optional<std::wstring> RunValue() {
  const std::optional<Value> value = ReadValue(kRunKey);
  if (!value) return std::nullopt;
  EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
  // The byte count is halved into characters and trailing nulls are trimmed: a stored quoted path
  // with its terminator compares equal to the bare quoted path.
  std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

bool ApprovedValueExists() {
  return ReadValue(kApprovedKey).has_value();
}

// Task Manager's record of an entry the user switched off there.
void SwitchOffInTaskManager() {
  HKEY key = nullptr;
  // The key is created when absent, so the record can be written into a fresh prefix.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kApprovedKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const BYTE disabled[12] = {3, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01};
  EXPECT_EQ(RegSetValueExW(key, L"Kestrine", 0, REG_BINARY, disabled, sizeof disabled),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Missing keys and values are skipped, so clearing an already clean registry is harmless.
void RemoveRecords() {
  for (const wchar_t* subKey : {kRunKey, kApprovedKey}) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) continue;
    RegDeleteValueW(key, L"Kestrine");
    RegCloseKey(key);
  }
}

class StartAtLoginWinTest : public ::testing::Test {
 protected:
  // Each test starts and ends with neither record present.
  void SetUp() override { RemoveRecords(); }
  void TearDown() override { RemoveRecords(); }
};

TEST_F(StartAtLoginWinTest, RunValueHoldsTheQuotedPathAndFollowsAMovedProgram) {
  EXPECT_FALSE(kestrine::platform::IsStartAtLogin());
  const std::u16string programs[] = {
      u"C:\\Program Files\\Kestrine\\kestrine.exe",
      u"C:\\Users\\利用者\\AppData\\Local\\Programs\\Kestrine\\kestrine.exe",
  };
  // The second path replaces the first rather than adding a value: the Run value always holds the
  // latest quoted path.
  for (const std::u16string& program : programs) {
    kestrine::platform::SetStartAtLogin(true, program);
    EXPECT_TRUE(kestrine::platform::IsStartAtLogin());
    const std::wstring expected = L"\"" + std::wstring(program.begin(), program.end()) + L"\"";
    EXPECT_EQ(RunValue(), expected);
  }
  kestrine::platform::SetStartAtLogin(false, programs[0]);
  EXPECT_FALSE(RunValue());
  EXPECT_FALSE(kestrine::platform::IsStartAtLogin());
  EXPECT_NO_THROW(kestrine::platform::SetStartAtLogin(false, programs[0])) << "none is fine";
}

TEST_F(StartAtLoginWinTest, SwitchedOffInTaskManagerIsOffUntilTickedAgain) {
  kestrine::platform::SetStartAtLogin(true, u"C:\\Kestrine\\kestrine.exe");
  SwitchOffInTaskManager();
  // The Run value stays, but the Task Manager record alone makes the setting read as off.
  EXPECT_TRUE(RunValue());
  EXPECT_FALSE(kestrine::platform::IsStartAtLogin()) << "the system will not start it";
  kestrine::platform::SetStartAtLogin(true, u"C:\\Kestrine\\kestrine.exe");
  // Turning the setting on again removes that record, which brings back the "on" state.
  EXPECT_FALSE(ApprovedValueExists());
  EXPECT_TRUE(kestrine::platform::IsStartAtLogin());
}

}  // namespace
