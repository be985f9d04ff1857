#include "model/process_model.h"

#include <memory>

#include "core/worker_pool.h"

namespace kovalin {

void reset_module_state(ProcessModel& pm) {
  ModelLinks link = std::move(pm.link);
  std::destroy_at(&pm);
  std::construct_at(&pm);
  pm.link = std::move(link);
}

WorkerPool& worker_pool(ProcessModel& pm) {
  ModelLinks& l = pm.link;
  const int want = l.THREADS > 0 ? l.THREADS : WorkerPool::cores();
  if (!l.workers || l.workers->threads() != want) l.workers = std::make_shared<WorkerPool>(want);
  return *l.workers;
}

void WWRITELN(ProcessModel& pm, std::string_view text) {
  if (pm.frame.EXTERNALCALL || !pm.io.BFLOG) return;
  pm.io.FLOG.writeln(text);
  pm.io.FLOG.flush();
}

void WWWRITELN(ProcessModel& pm, const std::string& text) {
  pm.io.COUNT10 += 1;
  if (pm.io.COUNT10 > 900) pm.io.COUNT10 = 1;
  pm.io.LAST100[(pm.io.COUNT10 % 30) + 1] = text;
}

void advance_ring(ProcessModel& pm, long lines) {
  // The counter runs 1..900 (a multiple of the ring's 30 slots).
  if (lines > 0) pm.io.COUNT10 = static_cast<int>((pm.io.COUNT10 - 1 + lines) % 900) + 1;
}

void SINGLETRACEWRITELN(ProcessModel& pm, const std::string& text) {
  if (pm.link.log) pm.link.log->SINGLETRACEWRITELN(text);
}

}  // namespace kovalin
