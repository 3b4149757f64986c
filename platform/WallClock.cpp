/*
 * Builds the local date and time from the system clock's calendar fields, keeping the fraction of
 * a second they lack.
 */
#include "platform/WallClock.h"

#include <chrono>
#include <ctime>

namespace pelvora {

LocalDateTime SystemClock::Now() const {
  using namespace std::chrono;
  auto now = system_clock::now();
  double frac = duration<double>(now.time_since_epoch()).count();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  LocalDateTime base = LocalDateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                                local.tm_min, local.tm_sec);
  // With t at 1000 for 1000.25 s since the epoch, 0.25 s is added.
  return base.AddSeconds(frac - static_cast<double>(t));
}

}  // namespace pelvora
