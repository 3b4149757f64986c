#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

#include "platform/BackgroundThreads.h"

namespace pelvora {
namespace {

using namespace std::chrono_literals;

TEST(BackgroundThreads, AsyncCarriesResultsAndWhatWasThrown) {
  auto value = BackgroundThreads::Async([] { return 42; });
  auto failure = BackgroundThreads::Async([]() -> int { throw std::runtime_error("no disk"); });
  EXPECT_EQ(value.get(), 42);
  try {
    failure.get();
    FAIL() << "the job's exception was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "no disk");
  }
}

TEST(BackgroundThreads, AJobWaitingOnAnotherDoesNotHoldItUp) {
  // Jobs that wait for later ones (a writer waiting for work, a transfer for its reply) must
  // not starve them, however many idle threads were made ahead.
  constexpr int kChain = 12;
  std::vector<std::promise<void>> released(kChain);
  std::vector<std::future<void>> done;
  for (int i = 0; i < kChain; ++i) {
    done.push_back(BackgroundThreads::Async([&released, i] {
      if (i + 1 < kChain) released[static_cast<size_t>(i) + 1].get_future().wait();
      released[static_cast<size_t>(i)].set_value();
    }));
  }
  // The last job releases the one before it, and so on down the chain.
  for (auto& d : done) ASSERT_EQ(d.wait_for(10s), std::future_status::ready);
}

TEST(BackgroundThreads, IdleThreadsAreReusedAndPrepareAddsOnlyWhatIsMissing) {
  BackgroundThreads::Prepare(3);
  const int made = BackgroundThreads::Count();
  BackgroundThreads::Prepare(3);
  EXPECT_EQ(BackgroundThreads::Count(), made);
  std::atomic<int> ran{0};
  for (int round = 0; round < 20; ++round) {
    BackgroundThreads::Async([&ran] { ++ran; }).get();
  }
  EXPECT_EQ(ran.load(), 20);
  // One job at a time finds an idle thread each time: none was added for them.
  EXPECT_EQ(BackgroundThreads::Count(), made);
}

}  // namespace
}  // namespace pelvora
