#pragma once

#include <cstddef>

namespace pelvora {

// The last word of a dying process: a handler called once when an exception escapes to
// std::terminate or a fatal signal arrives (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT). The
// handler runs on the failing thread, possibly inside a signal handler: it may only do
// async-signal-safe work (the file helpers below, reading data it prepared earlier), take no
// lock and allocate nothing. The process then ends as it would have without the hook (the
// signal's default action, or abort).
class CrashHook {
 public:
  // `cause` is a short text without line break: "Unhandled exception std::runtime_error: boom"
  // or "Fatal signal 11 (SIGSEGV)".
  using Handler = void (*)(const char* cause) noexcept;

  // Replaces the handler. Null removes it (the signals get their earlier actions back).
  static void Install(Handler handler);
  static bool Installed();

  // Async-signal-safe file helpers for handlers. Create opens `path` for writing, emptied;
  // -1 when it cannot. Write writes a zero-ended text; false when not all of it was written.
  static int Create(const char* path) noexcept;
  static bool Write(int fd, const char* text) noexcept;
  // Up to `maxFrames` lines of the calling thread's stack.
  static void WriteBacktrace(int fd, int maxFrames) noexcept;
  // Closes `fd` and renames `from` to `to`; false when either fails.
  static bool Finish(int fd, const char* from, const char* to) noexcept;
  // Bounded copy that always ends `out` with a zero byte; control characters become spaces.
  static void CopyText(char* out, size_t capacity, const char* text, size_t length) noexcept;

  // The cause texts, for tests and for handlers that want to say the same.
  static void SignalCause(int signal, char* out, size_t capacity) noexcept;
};

}  // namespace pelvora
