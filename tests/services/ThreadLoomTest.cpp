/*
 * Checks the queue that carries worker results to the main thread, the launcher that limits
 * parallel jobs, and what happens to both when the engine ends. Functions may be queued from any
 * thread, but they run inside Engine::Step, so each test controls exactly when that happens. The
 * queue belongs to the living engine, hence it is fetched after an engine exists and is gone when
 * that engine is destroyed.
 */
#include <future>

#include "ServicesFixture.h"
#include "services/net/UFThreadLoom.h"

namespace pelvora {
namespace {

class ThreadLoomTest : public ::testing::Test {
 protected:
  // Declared before loom on purpose: members are initialised in this order, and Current() needs an
  // engine.
  Engine engine;
  UFThreadLoom* loom = UFThreadLoom::Current();
};

TEST_F(ThreadLoomTest, OneQueueOnASurvivingObject) {
  ASSERT_NE(loom, nullptr);
  EXPECT_TRUE(UFThreadLoom::initialized());
  EXPECT_EQ(UFThreadLoom::Current(), loom);
  EXPECT_EQ(loom->gameObject().name(), "UFThreadLoom");
  // Living in the persistent scene keeps the queue across scene changes.
  EXPECT_EQ(loom->gameObject().scene(), &engine.persistentScene());
}

TEST_F(ThreadLoomTest, WorkerResultsRunOnTheMainThreadInQueueOrderAtTheNextFrame) {
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      // The loop variable is captured by value, since each function runs after the loop has ended.
      // The vectors need no lock because only the main thread touches them.
      UFThreadLoom::QueueOnMainThread([&, i] {
        ran.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  });
  // Joining first makes sure all three functions are queued before the frame, so the order check
  // does not depend on timing.
  worker.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
  engine.Step(1.0 / 60);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TEST_F(ThreadLoomTest, AFunctionQueuedWhileTheQueueRunsWaitsForTheNextFrame) {
  std::vector<std::string> ran;
  UFThreadLoom::QueueOnMainThread([&] {
    ran.push_back("first");
    // Running this one in the same frame would let a function that queues itself keep the frame
    // from ever ending.
    UFThreadLoom::QueueOnMainThread([&] { ran.push_back("queued by first"); });
  });
  engine.Step(1.0 / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  engine.Step(1.0 / 60);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "queued by first"}));
}

TEST_F(ThreadLoomTest, DelayedFunctionsRunOnceTheirGameTimeHasCome) {
  engine.Step(0.1);
  std::vector<std::string> ran;
  // Queued at time t, it is due at t + 0.5. The checks fall at t + 0.1, t + 0.4 and t + 0.6, so
  // only the last may find it run. Being first in the queue, it must not hold back the undelayed
  // one.
  UFThreadLoom::QueueOnMainThread([&] { ran.push_back("later"); }, 0.5f);
  UFThreadLoom::QueueOnMainThread([&] { ran.push_back("now"); }, 0.0f);
  engine.Step(0.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
  engine.Advance(0.3, 0.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
  engine.Advance(0.2, 0.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "later"}));
}

TEST_F(ThreadLoomTest, ACallWhoseTargetIsGoneDoesNothing) {
  GameObject* target = engine.CreateObject("target");
  auto* probe = target->AddComponent<Component>();
  int calls = 0;
  // The wrapper tests the component's life when the call is made, not when it is queued, so a
  // worker can pass it on without touching the component.
  auto bound = UFThreadLoom::WhileAlive(probe->Life(), [&] { ++calls; });
  std::thread([bound] { UFThreadLoom::QueueOnMainThread(bound); }).join();
  engine.DestroyImmediate(target);
  engine.Step(1.0 / 60);
  engine.Step(1.0 / 60);
  EXPECT_EQ(calls, 0);

  GameObject* alive = engine.CreateObject("alive");
  auto* other = alive->AddComponent<Component>();
  // The counterpart with a living target shows that the zero above comes from the destroyed object
  // and not from a wrapper that never calls.
  UFThreadLoom::QueueOnMainThread(UFThreadLoom::WhileAlive(other->Life(), [&] { ++calls; }));
  engine.Step(1.0 / 60);
  EXPECT_EQ(calls, 1);
}

TEST(ThreadLoomLife, QueueingWithoutAQueueDropsTheFunction) {
  int calls = 0;
  {
    // The inner scope ends the engine, and the queue with it, before the late result arrives.
    Engine engine;
    ASSERT_NE(UFThreadLoom::Current(), nullptr);
  }
  // The engine and its queue are gone; a late worker result must not crash or run.
  UFThreadLoom::QueueOnMainThread([&] { ++calls; });
  Engine next;
  UFThreadLoom::Current();
  // A function kept for later would run in the new engine's first frame; the zero below shows it
  // was dropped.
  next.Step(1.0 / 60);
  EXPECT_EQ(calls, 0);
}

TEST(ThreadLoomLauncher, RunsEveryJobWithAtMostMaxThreadsAtOnce) {
  std::mutex m;
  std::condition_variable cv;
  int running = 0, peak = 0, done = 0;
  bool release = false;
  // Four jobs more than the limit, so some must wait for a thread.
  const int jobs = UFThreadLoom::maxThreads + 4;
  for (int i = 0; i < jobs; ++i) {
    UFThreadLoom::RunAsync([&] {
      std::unique_lock lock(m);
      // Counting and peak are updated under the mutex, so peak is the true highest number of jobs
      // inside at once.
      peak = std::max(peak, ++running);
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
      --running;
      ++done;
      cv.notify_all();
    });
  }
  {
    std::unique_lock lock(m);
    // Every started job blocks until release is set, so the limit is reached for certain. It also
    // proves RunAsync does not block its caller, since all jobs were handed over while none could
    // finish.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return running == UFThreadLoom::maxThreads; }));
    // The flag stays true, so jobs that start later pass straight through their wait.
    release = true;
    cv.notify_all();
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done == jobs; }));
  }
  EXPECT_EQ(peak, UFThreadLoom::maxThreads);
  // A job's body ends slightly before its thread is counted out, so the count is polled, for at
  // least two seconds before giving up.
  for (int i = 0; i < 1000 && UFThreadLoom::numThreads() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(UFThreadLoom::numThreads(), 0);
}

}  // namespace
}  // namespace pelvora

namespace pelvora {
namespace {

TEST(ThreadLoomQuit, QuittingEndsTheRequestsInFlight) {
  // The request has to cross a real socket to reach RawServer, so no scripted transport may remain
  // installed.
  HttpUtils::SetTransport(nullptr);
  HttpOptions o;
  // Far longer than the test takes, so the empty answer can come only from quitting and not from
  // the time-out.
  o.totalTimeoutSeconds = 120;
  HttpUtils::SetOptions(o);
  testing::RawServer silent("", /*hold=*/true);
  Engine engine;
  UFThreadLoom::Current();
  // Atomic, so the count holds whichever thread delivers the answer.
  std::atomic<int> answered{0};
  LogCapture log;
  HttpUtils::AsyncHttpGet(silent.url("/x"), {}, [&](const std::string& reply) {
    if (reply.empty()) ++answered;
  });
  // Quitting before the request has reached the server would prove nothing about one in flight, so
  // the test first waits until the server has recorded it.
  for (int i = 0; i < 1000 && silent.received().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  engine.Quit();
  // No frame is stepped after Quit, so by the time it returns the request must have ended and its
  // callback must have run exactly once with an empty reply.
  EXPECT_EQ(HttpUtils::InFlight(), 0);
  EXPECT_EQ(answered.load(), 1);
  HttpUtils::SetOptions(HttpOptions{});
}

}  // namespace
}  // namespace pelvora
