#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace kovalin
