#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/GameRun.h"
#include "core/StoreKeys.h"
#include "platform/KeyValueStore.h"

namespace pelvora {
namespace {

// A fast headless run starts its clock at the later of the wall clock and the stored moment of
// leaving; anything unreadable falls back to the wall clock.
TEST(HeadlessStartTest, LaterOfWallClockAndStoredLeaving) {
  const LocalDateTime wall = LocalDateTime::FromParts(2026, 5, 1, 23, 55, 0);
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    LocalDateTime expected;
  };
  const Case cases[] = {
      {"nothing stored", std::nullopt, wall},
      {"left ten minutes ahead", "2026-05-02 00:05:00", LocalDateTime::FromParts(2026, 5, 2, 0, 5, 0)},
      {"left a second ahead", "2026-05-01 23:55:01", wall.AddSeconds(1)},
      {"left at the wall clock", "2026-05-01 23:55:00", wall},
      {"left an hour ago", "2026-05-01 22:55:00", wall},
      {"not a moment", "tomorrow", wall},
      {"another form", "2026-05-02T00:05:00", wall},
      {"empty", "", wall},
  };
  for (const Case& c : cases) {
    MemoryStore store;
    if (c.stored) store.SetString(StoreKeys::kLastTimeGetReward, *c.stored);
    EXPECT_EQ(GameRun::HeadlessStart(store, wall).ToText(), c.expected.ToText()) << c.what;
  }
}

TEST(HeadlessStartTest, ALeaveTimeStoredAsANumberReadsAsTheWallClock) {
  const LocalDateTime wall = LocalDateTime::FromParts(2026, 5, 1, 12, 0, 0);
  MemoryStore store;
  store.SetInt(StoreKeys::kLastTimeGetReward, 2000000000);
  EXPECT_EQ(GameRun::HeadlessStart(store, wall).ToText(), wall.ToText());
}

}  // namespace
}  // namespace pelvora
