#include "core/worker_pool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace kovalin {

namespace {

// How long a thread polls before it sleeps: longer than nearly every gap
// between two jobs of the daily model (a worker woken from sleep starts
// late and runs its first task slower, and the caller waits for it), short
// enough that an idle run leaves the cores alone almost at once.
constexpr std::chrono::microseconds kPoll{5000};

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Polls until ready() holds or the polling time is up.
template <class Ready>
void poll(Ready ready, std::chrono::microseconds how_long) {
  if (how_long.count() <= 0) return;
  const auto until = std::chrono::steady_clock::now() + how_long;
  do {
    for (int k = 0; k < 64; ++k) {
      if (ready()) return;
      relax();
    }
  } while (std::chrono::steady_clock::now() < until);
}

}  // namespace

// The processors this process may run on: a batch system that gives a job
// some of a node's cores restricts its affinity to them.
int WorkerPool::cores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
#endif
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// With more threads than processors a polling thread holds a processor
// that a thread it waits for needs: such a pool sleeps at once.
WorkerPool::WorkerPool(int threads)
    : threads_(threads > 0 ? threads : cores()),
      poll_(threads_ <= cores() ? kPoll : std::chrono::microseconds{0}) {
  workers_.reserve(static_cast<size_t>(threads_ - 1));
  for (int t = 1; t < threads_; ++t) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

// Takes tasks of the current job until none is left; lock is held on entry
// and on return and released while a task runs.
void WorkerPool::take_tasks(std::unique_lock<std::mutex>& lock) {
  while (next_ < tasks_) {
    const int i = next_++;
    const std::function<void(int)>& f = *job_;
    lock.unlock();
    std::exception_ptr e;
    try {
      f(i);
    } catch (...) {
      e = std::current_exception();
    }
    lock.lock();
    if (e && (!error_ || i < error_task_)) {
      error_ = e;
      error_task_ = i;
    }
    if (++finished_ == tasks_ && caller_sleeping_) done_.notify_all();
  }
}

void WorkerPool::work() {
  std::unique_lock<std::mutex> lock(m_);
  unsigned seen = 0;  // jobs can start before this thread does
  const auto called = [&] { return stop_ || generation_ != seen; };
  for (;;) {
    if (!called()) {
      lock.unlock();
      poll(called, poll_);
      lock.lock();
      ++sleeping_;
      wake_.wait(lock, called);
      --sleeping_;
    }
    if (stop_) return;
    seen = generation_;
    take_tasks(lock);
  }
}

void WorkerPool::run(int n, const std::function<void(int)>& f) {
  if (n <= 0) return;
  if (threads_ == 1 || n == 1) {
    for (int i = 0; i < n; ++i) f(i);
    return;
  }
  std::unique_lock<std::mutex> lock(m_);
  job_ = &f;
  tasks_ = n;
  next_ = 0;
  finished_ = 0;
  error_ = nullptr;
  ++generation_;
  if (sleeping_ > 0) wake_.notify_all();
  take_tasks(lock);
  const auto all_done = [&] { return finished_ == n; };
  if (!all_done()) {
    lock.unlock();
    poll(all_done, poll_);
    lock.lock();
    caller_sleeping_ = true;
    done_.wait(lock, all_done);
    caller_sleeping_ = false;
  }
  job_ = nullptr;
  tasks_ = next_ = 0;
  finished_ = 0;
  if (error_) {
    std::exception_ptr e = error_;
    error_ = nullptr;
    std::rethrow_exception(e);
  }
}

}  // namespace kovalin
