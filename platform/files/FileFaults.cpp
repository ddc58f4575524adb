/*
 * Counts the calls of each file operation and makes chosen ones fail with a given errno. The
 * counts and plans are shared by the whole process, and a plan is used up when it fires.
 */
#include "platform/files/FileFaults.h"

#include <cerrno>

namespace {

constexpr int kOps = static_cast<int>(FileOp::Unlink) + 1;
constexpr int kPlansPerOp = 4;

struct Plan {
  int call = 0;  // 0: no plan
  int errnoValue = 0;
};

int calls[kOps];
Plan plans[kOps][kPlansPerOp];

}  // namespace

void FileFaults::FailNth(FileOp op, int nth, int errnoValue) {
  const int i = static_cast<int>(op);
  if (nth < 1) {
    return;
  }
  for (Plan& plan : plans[i]) {
    if (plan.call == 0) {
      // nth counts from now: after 3 calls, an nth of 2 is stored as call 5.
      plan = Plan{calls[i] + nth, errnoValue};
      return;
    }
  }
}

void FileFaults::Reset() {
  for (int i = 0; i < kOps; ++i) {
    calls[i] = 0;
    for (Plan& plan : plans[i]) {
      plan = Plan{};
    }
  }
}

int FileFaults::Calls(FileOp op) {
  return calls[static_cast<int>(op)];
}

bool FileFaults::Inject(FileOp op) {
  const int i = static_cast<int>(op);
  const int call = ++calls[i];
  for (Plan& plan : plans[i]) {
    if (plan.call == call) {
      errno = plan.errnoValue;
      plan = Plan{};
      return true;
    }
  }
  return false;
}
