/*
 * Sends each line to standard error, if its level is let through, and then to every sink, in the
 * calling thread. One mutex covers the shared state and is held while sinks run, so a sink must
 * not call Log itself: the mutex is not recursive. LogCapture adds a sink that stores lines under
 * a mutex of its own.
 */
#include "platform/Log.h"

#include <atomic>
#include <cstdio>
#include <map>

namespace pelvora {
namespace {

struct LogState {
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool toStderr = true;
  LogLevel stderrLevel = LogLevel::Info;
};

// Callers hold Log::Mutex() while they use the result.
LogState& State() {
  // Never destroyed: background jobs may still log while the program ends.
  static auto* state = new LogState;
  return *state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "";
}

}  // namespace

std::mutex& Log::Mutex() {
  static std::mutex mutex;
  return mutex;
}

void Log::Write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  std::lock_guard lock(Mutex());
  LogState& s = State();
  if (s.toStderr && level >= s.stderrLevel) {
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.text.c_str());
  }
  for (auto& [id, sink] : s.sinks) sink(line);
}

int Log::AddSink(Sink sink) {
  std::lock_guard lock(Mutex());
  int id = State().nextId++;
  State().sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(Mutex());
  // Write holds the same lock while it calls sinks, so once this returns the sink is not running
  // and will not be called again.
  State().sinks.erase(id);
}

void Log::SetStderr(bool on) {
  std::lock_guard lock(Mutex());
  State().toStderr = on;
}

void Log::SetStderrLevel(LogLevel level) {
  std::lock_guard lock(Mutex());
  State().stderrLevel = level;
}

LogCapture::LogCapture(bool quiet) {
  {
    // The block ends the lock before AddSink, which takes the same mutex.
    std::lock_guard lock(Log::Mutex());
    restoreStderr_ = State().toStderr;
    if (quiet) State().toStderr = false;
  }
  id_ = Log::AddSink([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

LogCapture::~LogCapture() {
  // The sink goes first, as it writes to members that are about to be destroyed.
  Log::RemoveSink(id_);
  Log::SetStderr(restoreStderr_);
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_) {
    if (l.level == level && l.text == text) return true;
  }
  return false;
}

// Matches the whole text of a line, not a part of it.
int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& l : lines_) {
    if (l.text == text) ++n;
  }
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace pelvora
