// A fixed set of worker threads that run the tasks of one job side by side:
// run(n, f) calls f(0) .. f(n-1), each exactly once, on the calling thread
// and the workers, and returns when all have finished. Which thread runs a
// task is not fixed, so a task writes only its own results; the caller
// reads them afterwards in task order.
//
// Jobs come in quick succession (thousands a simulated year, a fraction of
// a millisecond apart), and waking a sleeping thread costs much more than
// that on virtual machines. So an idle worker, and a caller waiting for the
// last task, first poll for a short while and only then sleep - unless the
// pool has more threads than the process has processors, where a polling
// thread would keep the one it waits for from running.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kovalin {

class WorkerPool {
 public:
  // threads: how many threads run a job, the caller included; 0 or less
  // takes every core the system offers.
  explicit WorkerPool(int threads = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threads() const { return threads_; }

  // Runs f(0) .. f(n-1). An exception from a task is thrown again here
  // (the first one, by task order) after every task has ended.
  void run(int n, const std::function<void(int)>& f);

  // Number of processors this process may run on (at least 1).
  static int cores();

 private:
  void work();
  void take_tasks(std::unique_lock<std::mutex>& lock);

  int threads_;
  std::chrono::microseconds poll_;  // how long a waiting thread polls
  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int tasks_ = 0, next_ = 0;
  // Written under m_; also read without it while polling.
  std::atomic<int> finished_{0};
  std::atomic<unsigned> generation_{0};
  std::atomic<bool> stop_{false};
  // Threads asleep on wake_ / done_, so that a notify is sent only when
  // someone sleeps (written and read under m_).
  int sleeping_ = 0;
  bool caller_sleeping_ = false;
  std::exception_ptr error_;
  int error_task_ = 0;
};

}  // namespace kovalin
