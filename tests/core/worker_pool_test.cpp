#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sched.h>

namespace kovalin {
namespace {

TEST(WorkerPool, RunsEveryTaskOnceOnUpToItsThreads) {
  struct Case {
    int threads, tasks;
  };
  for (const Case c : {Case{1, 5}, Case{2, 1}, Case{2, 10}, Case{4, 3}, Case{3, 200}, Case{0, 17}}) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.tasks) + " tasks");
    WorkerPool pool(c.threads);
    EXPECT_EQ(pool.threads(), c.threads > 0 ? c.threads : WorkerPool::cores());
    for (int job = 0; job < 3; ++job) {  // the pool is reused
      std::vector<std::atomic<int>> runs(static_cast<size_t>(c.tasks));
      std::vector<std::thread::id> by(static_cast<size_t>(c.tasks));
      pool.run(c.tasks, [&](int i) {
        runs[static_cast<size_t>(i)]++;
        by[static_cast<size_t>(i)] = std::this_thread::get_id();
      });
      for (int i = 0; i < c.tasks; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1);
      const std::set<std::thread::id> ids(by.begin(), by.end());
      EXPECT_LE(static_cast<int>(ids.size()), pool.threads());
      if (pool.threads() == 1) {
        EXPECT_EQ(*ids.begin(), std::this_thread::get_id());
      }
    }
  }
}

TEST(WorkerPool, TaskFailureReachesTheCallerAfterAllTasks) {
  WorkerPool pool(2);
  std::atomic<int> ran{0};
  try {
    pool.run(20, [&](int i) {
      ran++;
      if (i == 7 || i == 13) throw std::runtime_error("task " + std::to_string(i));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task 7");
  }
  EXPECT_EQ(ran.load(), 20);
  // Still usable.
  std::atomic<int> again{0};
  pool.run(5, [&](int) { again++; });
  EXPECT_EQ(again.load(), 5);
}

// One job of two tasks in which task 0 waits (at most 10 s) for task 1 to
// start; true when it did, that is when two threads took part.
bool two_threads_meet(WorkerPool& pool) {
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> second_started{false};
  bool met = false;
  pool.run(2, [&](int i) {
    if (i == 1) {
      second_started = true;
      return;
    }
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!second_started && Clock::now() < until) std::this_thread::yield();
    met = second_started;
  });
  return met;
}

// Every thread of the pool takes part in every job, the first one (started
// before the worker may have begun to run) and each of many jobs in quick
// succession: task 0 waits for task 1 to start, so a worker that sleeps
// through a job leaves task 0 waiting in vain.
TEST(WorkerPool, EveryThreadJoinsEachOfManyQuickJobs) {
  for (int round = 0; round < 20; ++round) {
    WorkerPool pool(2);
    for (int job = 0; job < (round == 0 ? 2000 : 1); ++job)
      ASSERT_TRUE(two_threads_meet(pool))
          << "round " << round << ", job " << job << ": task 1 did not run alongside task 0";
  }
}

// Between jobs the workers poll only briefly and then sleep, so an idle
// pool costs (almost) no processor time.
TEST(WorkerPool, IdlePoolLeavesTheCoresAlone) {
  WorkerPool pool(2);
  std::atomic<int> ran{0};
  pool.run(4, [&](int) { ran++; });
  ASSERT_EQ(ran.load(), 4);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // polling ends
  const auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  };
  const double before = cpu();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(cpu() - before, 0.05) << "processor seconds used by an idle pool in 0.3 s";
}

// Restricts the calling thread (and the threads it starts) to the first
// processor it may use, as a cluster's batch system restricts a job; the
// previous set comes back at the end of the scope.
class OneProcessor {
 public:
  OneProcessor() {
    CPU_ZERO(&saved_);
    ok_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
    if (!ok_) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &saved_)) {
        CPU_SET(c, &one);
        break;
      }
    ok_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneProcessor() {
    if (ok_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  bool ok() const { return ok_; }

 private:
  cpu_set_t saved_;
  bool ok_ = false;
};

// "Every core" means the processors this process may run on, not all the
// machine has.
TEST(WorkerPool, CoresAreThoseTheProcessMayUse) {
  OneProcessor one;
  if (!one.ok()) GTEST_SKIP() << "the processor affinity cannot be set here";
  EXPECT_EQ(WorkerPool::cores(), 1);
  EXPECT_EQ(WorkerPool(0).threads(), 1);
}

// With more threads than processors a polling thread would hold the
// processor that the thread it waits for needs, for a whole time slice at
// every job; such a pool sleeps at once instead. 300 jobs in which both
// threads take part then take milliseconds, not seconds.
TEST(WorkerPool, MoreThreadsThanProcessorsDoNotPoll) {
  using Clock = std::chrono::steady_clock;
  OneProcessor one;
  if (!one.ok()) GTEST_SKIP() << "the processor affinity cannot be set here";
  WorkerPool pool(2);
  const auto start = Clock::now();
  for (int job = 0; job < 300; ++job) two_threads_meet(pool);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_LT(seconds, 0.5) << "300 jobs of two threads on one processor";
}

}  // namespace
}  // namespace kovalin
