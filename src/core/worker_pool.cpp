#include "core/worker_pool.h"

#include <algorithm>

namespace kovalin {

int WorkerPool::cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

WorkerPool::WorkerPool(int threads) : threads_(threads > 0 ? threads : cores()) {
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
    if (++finished_ == tasks_) done_.notify_all();
  }
}

void WorkerPool::work() {
  std::unique_lock<std::mutex> lock(m_);
  unsigned seen = generation_;
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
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
  wake_.notify_all();
  take_tasks(lock);
  done_.wait(lock, [&] { return finished_ == tasks_; });
  job_ = nullptr;
  tasks_ = next_ = finished_ = 0;
  if (error_) {
    std::exception_ptr e = error_;
    error_ = nullptr;
    std::rethrow_exception(e);
  }
}

}  // namespace kovalin
