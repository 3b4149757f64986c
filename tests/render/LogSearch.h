#pragma once

#include <string_view>

#include "platform/Log.h"

namespace pelvora::test {

// Lines of the captured log that contain `part`, at `level` (or any level).
inline int Mentions(const LogCapture& log, std::string_view part) {
  int n = 0;
  for (const LogLine& l : log.Lines()) n += l.text.find(part) != std::string::npos;
  return n;
}
inline bool Mentions(const LogCapture& log, LogLevel level, std::string_view part) {
  for (const LogLine& l : log.Lines()) {
    if (l.level == level && l.text.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace pelvora::test
