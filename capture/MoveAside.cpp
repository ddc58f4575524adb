#include "capture/MoveAside.h"

#include <cerrno>
#include <string>

#include "platform/files/FileOps.h"

namespace {

// Far more recovery files than a lab would ever leave; past it something else is wrong, and
// the copy is refused rather than the search going on without end.
constexpr int kLastRecoveryNumber = 9999;

bool NumberTaken(const std::string& path, int n) {
  const std::string recovery = path + "." + std::to_string(n);
  return FileExists(recovery) || FileExists(recovery + ".done") ||
         FileExists(recovery + ".dropped");
}

}  // namespace

int FirstFreeNumber(const std::vector<std::string>& paths, int from) {
  for (int n = from; n <= kLastRecoveryNumber; ++n) {
    bool taken = false;
    for (const std::string& path : paths) taken = taken || NumberTaken(path, n);
    if (!taken) return n;
  }
  return 0;
}

namespace {

bool MoveOne(const std::string& path, int n) {
  for (; n > 0 && n <= kLastRecoveryNumber; n = FirstFreeNumber({path}, n + 1)) {
    if (RenameNoReplace(path, path + "." + std::to_string(n))) return true;
    // Taken between the look and the rename: try the next number. Anything else leaves the
    // file where it is.
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

bool MovedAside::AllCleared() const {
  for (const bool one : cleared) {
    if (!one) return false;
  }
  return true;
}

MovedAside MoveAside(const std::vector<std::string>& paths) {
  MovedAside moved;
  bool any = false;
  for (const std::string& path : paths) any = any || FileExists(path);
  if (any) moved.number = FirstFreeNumber(paths, 1);
  for (const std::string& path : paths) {
    moved.cleared.push_back(!FileExists(path) || MoveOne(path, moved.number));
  }
  return moved;
}
