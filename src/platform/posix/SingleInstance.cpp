// One copy per settings file on POSIX: flock on a lock file, which the kernel drops with the
// process, and a Unix socket beside it on which the holder answers later starts.
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace kestrine::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kAnswer = 'K';

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// A folder only this user can write to: otherwise another user could take the names first
// or point them elsewhere.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR, made per user and session by the login; else a private folder in /tmp.
std::string RuntimeFolder() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
    if (IsPrivateFolder(xdg)) return xdg;
  }
  const std::string folder = "/tmp/kestrine-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(folder) ? folder : std::string();
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Knocks at the holder's socket and waits for its answer until `deadline`.
bool Knock(const sockaddr_un& address, Clock::time_point deadline) {
  Fd socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socketFd.get() < 0) return false;
  if (connect(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{socketFd.get(), POLLIN, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char answer = 0;
    return read(socketFd.get(), &answer, 1) == 1 && answer == kAnswer;
  }
}

}  // namespace

struct SingleInstance::State {
  Fd lock;
  Fd listener;
  std::string socketPath;
  std::function<void()> handler;
};

SingleInstance::SingleInstance(std::unique_ptr<State> state) : state_(std::move(state)) {}

SingleInstance::~SingleInstance() {
  // The socket goes while the lock is still held, so no later holder's socket is removed.
  if (state_->listener.get() >= 0) unlink(state_->socketPath.c_str());
}

SingleInstance::Claim SingleInstance::Acquire(const UnicodeString& key,
                                              std::chrono::milliseconds wait) {
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return {Outcome::Unguarded, nullptr};
  const std::string base = folder + "/kestrine-" + ToUtf8(InstanceKeyHash(key));
  auto state = std::make_unique<State>();
  state->socketPath = base + ".socket";
  sockaddr_un address{};
  if (!MakeAddress(state->socketPath, address)) return {Outcome::Unguarded, nullptr};
  // Never removed: a process that opened the old file would lock a name no one else sees.
  state->lock.reset(
      open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (state->lock.get() < 0) return {Outcome::Unguarded, nullptr};

  const Clock::time_point deadline = Clock::now() + wait;
  for (;;) {
    if (flock(state->lock.get(), LOCK_EX | LOCK_NB) == 0) {
      // A socket left by a copy that was killed is in the way.
      unlink(state->socketPath.c_str());
      Fd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      if (listener.get() < 0 ||
          bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {Outcome::Unguarded, nullptr};
      state->listener = std::move(listener);
      if (listen(state->listener.get(), 8) != 0) return {Outcome::Unguarded, nullptr};
      return {Outcome::First,
              std::unique_ptr<SingleInstance>(new SingleInstance(std::move(state)))};
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return {Outcome::Unguarded, nullptr};
    // The holder may still be starting: its socket is not there or not answered yet.
    if (Knock(address, deadline)) return {Outcome::Signalled, nullptr};
    if (Clock::now() >= deadline) return {Outcome::NoAnswer, nullptr};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void SingleInstance::SetRequestHandler(std::function<void()> handler) {
  state_->handler = std::move(handler);
}

int SingleInstance::WatchDescriptor() const {
  return state_->listener.get();
}

void SingleInstance::Poll() {
  for (;;) {
    Fd connection(accept4(state_->listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) {
      if (errno == EINTR) continue;
      return;  // nothing more waiting
    }
    // The knock itself is the request: answered at once, so the other process can end.
    (void)!send(connection.get(), &kAnswer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (state_->handler) state_->handler();
  }
}

}  // namespace kestrine::platform
