#include <gtest/gtest.h>

#include "app/Report.h"
#include "floor/FloorFixture.h"

namespace pelvora {
namespace {

// The same seed, start moment and save play the same game: headless tools and tests rely on it.
class DeterminismTest : public testing::FloorFixture {
 protected:
  std::string PlayFiveMinutes() {
    store = std::make_shared<MemoryStore>();
    clock = std::make_shared<VirtualClock>(StartMoment());
    NewEngine();
    StartGame();
    progress().UpdateCoin(1e6f);
    Open(1);
    engine->Advance(300);
    return Report::ProgressLine(*engine);
  }
};

TEST_F(DeterminismTest, TwoRunsWithTheSameSeedEndAlike) {
  std::string first = PlayFiveMinutes();
  std::string second = PlayFiveMinutes();
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace pelvora
