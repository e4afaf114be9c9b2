#pragma once
// One running copy per settings file. The first start holds a lock that the system drops when
// the process ends, however it ends, so a crashed copy never blocks the next start; a later
// start asks the holder to bring up its window instead of running beside it and overwriting
// its file. One implementation per platform: a named mutex and a message window on Windows,
// flock on a lock file and a local socket on POSIX.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/UnicodeString.h"

namespace kestrine::platform {

class SingleInstance {
 public:
  enum class Outcome {
    First,      // this process is the one copy; keep the object for the program's life
    Unguarded,  // no lock could be made here (no usable folder): run without one
    Signalled,  // another copy runs and has taken the request to show its window
    NoAnswer,   // another copy holds the lock but did not answer within the wait
  };
  struct Claim {
    Outcome outcome;
    std::unique_ptr<SingleInstance> instance;  // only with First
  };

  // `key` names what is guarded (the settings file's path): the same key, the same copy.
  // `wait` bounds how long a later start waits for a copy that is still starting up.
  static Claim Acquire(const UnicodeString& key, std::chrono::milliseconds wait);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Runs on this thread for each later start, once the event loop handles its request; it
  // must not block, since the other process waits for the answer.
  void SetRequestHandler(std::function<void()> handler);
  // POSIX: a descriptor that turns readable when a later start knocks; then call Poll().
  // Windows: -1, the requests arrive as window messages on their own.
  int WatchDescriptor() const;
  void Poll();

  struct State;

 private:
  explicit SingleInstance(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// FNV-1a over the key's code units, as 16 hex digits: a name part that both processes compute
// alike and that holds no character a system name refuses.
inline UnicodeString InstanceKeyHash(std::u16string_view key) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char16_t c : key) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  UnicodeString text;
  for (int shift = 60; shift >= 0; shift -= 4) text += u"0123456789abcdef"[(hash >> shift) & 0xF];
  return text;
}

}  // namespace kestrine::platform
