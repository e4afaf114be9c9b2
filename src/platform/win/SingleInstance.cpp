// One copy per settings file on Windows: a named mutex in the session's namespace, which the
// system deletes with the last handle when the process ends, and a message-only window that
// answers later starts.
#include "platform/SingleInstance.h"

#include <windows.h>

#include "platform/Platform.h"
#include "platform/win/WinText.h"

namespace kestrine::platform {

namespace {

using Clock = std::chrono::steady_clock;

// What the window answers, so a reply of 0 from some other window is not taken for it.
constexpr LRESULT kAnswer = 0x4B53;

UINT RequestMessage() {
  static const UINT message = RegisterWindowMessageW(L"Kestrine.ShowMainWindow");
  return message;
}

LRESULT CALLBACK InstanceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != 0 && message == RequestMessage()) {
    if (auto* handler =
            reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        handler && *handler) {
      (*handler)();
    }
    return kAnswer;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

struct SingleInstance::State {
  win::Handle mutex;
  UnicodeString className;
  HWND window = nullptr;
  std::function<void()> handler;
};

SingleInstance::SingleInstance(std::unique_ptr<State> state) : state_(std::move(state)) {}

SingleInstance::~SingleInstance() {
  if (state_->window) DestroyWindow(state_->window);
  UnregisterClassW(win::Wide(state_->className), GetModuleHandleW(nullptr));
}

SingleInstance::Claim SingleInstance::Acquire(const UnicodeString& key,
                                              std::chrono::milliseconds wait) {
  // Paths differ only in case name the same file.
  const UnicodeString hash = InstanceKeyHash(UpperCase(key));
  const UnicodeString mutexName = u"Local\\Kestrine-" + hash;
  auto state = std::make_unique<State>();
  state->className = u"KestrineInstance-" + hash;
  const HINSTANCE module = GetModuleHandleW(nullptr);

  const Clock::time_point deadline = Clock::now() + wait;
  for (;;) {
    HANDLE created = CreateMutexW(nullptr, FALSE, win::Wide(mutexName));
    const DWORD error = GetLastError();
    win::Handle mutex(created);
    if (!mutex) return {Outcome::Unguarded, nullptr};
    if (error != ERROR_ALREADY_EXISTS) {
      state->mutex = std::move(mutex);
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = InstanceWindowProc;
      windowClass.hInstance = module;
      windowClass.lpszClassName = win::Wide(state->className);
      if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return {Outcome::Unguarded, nullptr};
      state->window = CreateWindowExW(0, win::Wide(state->className), L"", 0, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, module, nullptr);
      if (!state->window) {
        UnregisterClassW(win::Wide(state->className), module);
        return {Outcome::Unguarded, nullptr};
      }
      auto instance = std::unique_ptr<SingleInstance>(new SingleInstance(std::move(state)));
      SetWindowLongPtrW(instance->state_->window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(&instance->state_->handler));
      return {Outcome::First, std::move(instance)};
    }
    // Ours is not kept: should the holder end now, the name must go with it.
    mutex.reset();
    // The window comes a moment after the mutex while the holder starts.
    if (HWND holder = FindWindowExW(HWND_MESSAGE, nullptr, win::Wide(state->className), nullptr)) {
      DWORD processId = 0;
      GetWindowThreadProcessId(holder, &processId);
      // Only the process in front may hand the foreground on: this one, just started by the
      // user, lets the holder raise its window.
      AllowSetForegroundWindow(processId);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      DWORD_PTR answer = 0;
      if (SendMessageTimeoutW(holder, RequestMessage(), 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                              static_cast<UINT>(left > 100 ? left : 100), &answer) != 0 &&
          static_cast<LRESULT>(answer) == kAnswer) {
        return {Outcome::Signalled, nullptr};
      }
    }
    if (Clock::now() >= deadline) return {Outcome::NoAnswer, nullptr};
    Sleep(50);
  }
}

void SingleInstance::SetRequestHandler(std::function<void()> handler) {
  state_->handler = std::move(handler);
}

int SingleInstance::WatchDescriptor() const {
  return -1;
}

void SingleInstance::Poll() {}

}  // namespace kestrine::platform
