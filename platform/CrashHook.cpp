#include "platform/CrashHook.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <typeinfo>

namespace pelvora {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<CrashHook::Handler> gHandler{nullptr};
// Set by the first failure: a crash inside the handler, or the abort that follows an
// unhandled exception, must not write a second record over the first.
std::atomic<bool> gFired{false};
std::mutex gInstallMutex;
bool gInstalled = false;
struct sigaction gPrevious[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
// An alternate stack, so that a stack overflow can still be reported.
alignas(16) char gAltStack[64 * 1024];

void Fire(const char* cause) noexcept {
  if (gFired.exchange(true)) return;
  if (CrashHook::Handler h = gHandler.load()) h(cause);
}

void OnSignal(int signal) {
  char cause[64];
  CrashHook::SignalCause(signal, cause, sizeof cause);
  Fire(cause);
  // Ends the process the way the signal would have.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  raise(signal);
}

void OnTerminate() {
  // Composed before the handler runs; not in a signal handler, so allocation is still allowed.
  static char cause[512];
  const char* kind = "Unhandled exception";
  std::string text;
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      int status = 0;
      const std::type_info* type = abi::__cxa_current_exception_type();
      char* name = type ? abi::__cxa_demangle(type->name(), nullptr, nullptr, &status) : nullptr;
      text = std::string(name && status == 0 ? name : "std::exception") + ": " + ex.what();
      std::free(name);
    } catch (...) {
      text = "of an unknown type";
    }
  } else {
    kind = "Terminated";
    text = "without an exception";
  }
  std::string whole = std::string(kind) + " " + text;
  CrashHook::CopyText(cause, sizeof cause, whole.data(), whole.size());
  Fire(cause);
  // The abort below must end the process without another record.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace

void CrashHook::Install(Handler handler) {
  std::lock_guard lock(gInstallMutex);
  gHandler = handler;
  if (handler && !gInstalled) {
    // Loads the unwinder now: its first use may allocate, which a signal handler must not.
    void* frames[4];
    backtrace(frames, 4);
    stack_t alt{};
    alt.ss_sp = gAltStack;
    alt.ss_size = sizeof gAltStack;
    sigaltstack(&alt, nullptr);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK;
    for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &gPrevious[i]);
    gPreviousTerminate = std::set_terminate(OnTerminate);
    gInstalled = true;
  } else if (!handler && gInstalled) {
    for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
    std::set_terminate(gPreviousTerminate);
    gInstalled = false;
  }
}

bool CrashHook::Installed() {
  std::lock_guard lock(gInstallMutex);
  return gInstalled;
}

int CrashHook::Create(const char* path) noexcept { return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

bool CrashHook::Write(int fd, const char* text) noexcept {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = ::write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void CrashHook::WriteBacktrace(int fd, int maxFrames) noexcept {
  void* frames[64];
  if (maxFrames > 64) maxFrames = 64;
  int n = backtrace(frames, maxFrames);
  backtrace_symbols_fd(frames, n, fd);
}

bool CrashHook::Finish(int fd, const char* from, const char* to) noexcept {
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  return ok && ::rename(from, to) == 0;
}

void CrashHook::CopyText(char* out, size_t capacity, const char* text, size_t length) noexcept {
  if (capacity == 0) return;
  size_t n = length < capacity - 1 ? length : capacity - 1;
  for (size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    out[i] = (c < 0x20 || c == 0x7F) ? ' ' : text[i];
  }
  out[n] = '\0';
}

void CrashHook::SignalCause(int signal, char* out, size_t capacity) noexcept {
  const char* name = "unknown";
  switch (signal) {
    case SIGSEGV: name = "SIGSEGV"; break;
    case SIGBUS: name = "SIGBUS"; break;
    case SIGFPE: name = "SIGFPE"; break;
    case SIGILL: name = "SIGILL"; break;
    case SIGABRT: name = "SIGABRT"; break;
    default: break;
  }
  // "Fatal signal N (NAME)" without snprintf, which is not async-signal-safe.
  char digits[12];
  int d = 0;
  unsigned v = signal < 0 ? 0u : static_cast<unsigned>(signal);
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && d < 11);
  char buf[64];
  size_t k = 0;
  auto put = [&](const char* s) {
    while (*s && k < sizeof buf - 1) buf[k++] = *s++;
  };
  put("Fatal signal ");
  while (d > 0 && k < sizeof buf - 1) buf[k++] = digits[--d];
  put(" (");
  put(name);
  put(")");
  CopyText(out, capacity, buf, k);
}

}  // namespace pelvora
