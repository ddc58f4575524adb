#pragma once

#include <array>
#include <cerrno>
#include <functional>
#include <iterator>
#include <string>

#include "platform/files/FileFaults.h"

// A fault sweep: count the file calls of each kind that a run makes without faults, then make
// the run again once for each of those calls, that call failing, and judge what it left.

/// A kind of file call, with the errno a real device or file system gives at it.
struct FaultKind {
  FileOp op;
  const char* name;
  int errnoValue;
};

/// Every kind a sweep fails, in the order of CallCounts.
inline constexpr FaultKind kFaultKinds[] = {
    {FileOp::Open, "Open", EACCES},    {FileOp::Read, "Read", EIO},
    {FileOp::Write, "Write", ENOSPC},  {FileOp::Flush, "Flush", EIO},
    {FileOp::Close, "Close", EIO},     {FileOp::Rename, "Rename", EIO},
    {FileOp::Unlink, "Unlink", EBUSY}, {FileOp::Stat, "Stat", EIO},
    {FileOp::List, "List", EACCES},
};
inline constexpr size_t kFaultKindCount = std::size(kFaultKinds);

/// The calls of each kind, in kFaultKinds's order.
using CallCounts = std::array<int, kFaultKindCount>;

/// The calls of op among counts.
inline int CallsOf(const CallCounts& counts, FileOp op) {
  for (size_t i = 0; i < kFaultKindCount; ++i) {
    if (kFaultKinds[i].op == op) return counts[i];
  }
  return 0;
}

/// The calls of each kind that run makes, no fault armed before or after.
inline CallCounts CountCalls(const std::function<void()>& run) {
  FileFaults::Reset();
  run();
  CallCounts counts{};
  for (size_t i = 0; i < kFaultKindCount; ++i) counts[i] = FileFaults::Calls(kFaultKinds[i].op);
  FileFaults::Reset();
  return counts;
}

/// run made with the nth call of op failing with error, no fault armed afterwards; the calls of
/// op it made (fewer than nth: the run took another way before the planned call).
inline int RunWithFault(FileOp op, int nth, int error, const std::function<void()>& run) {
  FileFaults::Reset();
  FileFaults::FailNth(op, nth, error);
  run();
  const int made = FileFaults::Calls(op);
  FileFaults::Reset();
  return made;
}

/// One call of a sweep: its kind (an index into kFaultKinds), its number among the calls of
/// that kind (from 1), and a text naming both for a failure's message.
struct SweptCall {
  size_t kind;
  int nth;
  std::string where;
};

/// each(call) for every call counted, kind by kind; the number of calls.
inline int ForEachCall(const CallCounts& counts,
                       const std::function<void(const SweptCall&)>& each) {
  int tried = 0;
  for (size_t kind = 0; kind < kFaultKindCount; ++kind) {
    for (int nth = 1; nth <= counts[kind]; ++nth, ++tried) {
      each({kind, nth, std::string(kFaultKinds[kind].name) + " call " + std::to_string(nth)});
    }
  }
  return tried;
}
