/*
 * Keeps one process-wide list of pending faults and a statement count under a single mutex, so a
 * fault can hit the nth statement whichever connection sends it. Setting a fault restarts the
 * count, adding one keeps it, and PgFaultHits advances it and removes the fault it reports.
 */
#include "platform/postgres/PgFaults.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Faults {
  std::mutex mutex;
  int sent = 0;  // statements since the last SetPgFault
  std::vector<std::pair<int, PgFault>> pending;
};

Faults& State() {
  static Faults faults;
  return faults;
}

}  // namespace

void SetPgFault(PgFault fault, int nth) {
  Faults& faults = State();
  const std::lock_guard<std::mutex> hold(faults.mutex);
  faults.sent = 0;
  faults.pending = {{nth, fault}};
}

void AddPgFault(PgFault fault, int nth) {
  Faults& faults = State();
  const std::lock_guard<std::mutex> hold(faults.mutex);
  faults.pending.emplace_back(nth, fault);
}

void ClearPgFaults() {
  Faults& faults = State();
  const std::lock_guard<std::mutex> hold(faults.mutex);
  faults.pending.clear();
}

bool PgFaultHits(PgFault& fault) {
  Faults& faults = State();
  const std::lock_guard<std::mutex> hold(faults.mutex);
  if (faults.pending.empty()) return false;
  ++faults.sent;
  for (auto at = faults.pending.begin(); at != faults.pending.end(); ++at) {
    // With faults at 1 and 3, the first and third statements are hit and the second passes.
    if (at->first != faults.sent) continue;
    fault = at->second;
    faults.pending.erase(at);
    return true;
  }
  return false;
}
