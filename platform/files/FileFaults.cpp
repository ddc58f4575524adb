/*
 * Counts the file layer's calls by kind and in total, and compares each new count with the planned
 * ones to fail that call or end the process.
 */
#include "platform/files/FileFaults.h"

#include <unistd.h>

#include <cerrno>

namespace {

// List must stay the last FileOp, since this sizes both arrays.
constexpr int kOps = static_cast<int>(FileOp::List) + 1;
constexpr int kPlansPerOp = 4;

struct Plan {
  int call = 0;  // 0: no plan
  int errnoValue = 0;
};

int calls[kOps];
Plan plans[kOps][kPlansPerOp];

long allCalls = 0;
long exitAt = 0;  // 0: no exit planned
int exitStatus = 0;
void (*exitNotice)(FileOp) = nullptr;

}  // namespace

void FileFaults::FailNth(FileOp op, int nth, int errnoValue) {
  const int i = static_cast<int>(op);
  if (nth < 1) {
    return;
  }
  for (Plan& plan : plans[i]) {
    if (plan.call == 0) {
      // Stored as an absolute count: after 5 calls, an nth of 2 waits for call 7.
      plan = Plan{calls[i] + nth, errnoValue};
      return;
    }
  }
}

void FileFaults::Reset() {
  exitAt = 0;
  for (int i = 0; i < kOps; ++i) {
    calls[i] = 0;
    for (Plan& plan : plans[i]) {
      plan = Plan{};
    }
  }
}

int FileFaults::Calls(FileOp op) { return calls[static_cast<int>(op)]; }

bool FileFaults::Inject(FileOp op) {
  // The first call counts as 1, so an exitAt of 0 matches none.
  if (++allCalls == exitAt) {
    if (exitNotice != nullptr) exitNotice(op);
    _exit(exitStatus);
  }
  const int i = static_cast<int>(op);
  const int call = ++calls[i];
  for (Plan& plan : plans[i]) {
    if (plan.call == call) {
      errno = plan.errnoValue;
      // Clearing the plan frees its slot for a later FailNth.
      plan = Plan{};
      return true;
    }
  }
  return false;
}

void FileFaults::ExitAtCall(int nth, int status, void (*beforeExit)(FileOp op)) {
  exitAt = nth < 1 ? 0 : allCalls + nth;
  exitStatus = status;
  exitNotice = beforeExit;
}

long FileFaults::AllCalls() { return allCalls; }
