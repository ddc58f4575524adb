#include "capture/MoveAside.h"

#include "platform/files/FileOps.h"

#include <cerrno>
#include <string>

namespace {

// Far more recovery files than a lab would ever leave; past it something else is wrong, and
// the copy is refused rather than the search going on without end.
constexpr int kLastRecoveryNumber = 9999;

}  // namespace

bool MoveAside(std::string_view path) {
  if (!FileExists(path)) {
    return true;
  }
  const std::string leftover(path);
  for (int n = 1; n <= kLastRecoveryNumber; ++n) {
    const std::string recovery = leftover + "." + std::to_string(n);
    if (FileExists(recovery)) {
      continue;
    }
    if (RenameNoReplace(leftover, recovery)) {
      return true;
    }
    // Taken between the look and the rename: try the next number. Anything else leaves the
    // file where it is.
    if (errno != EEXIST) {
      return false;
    }
  }
  return false;
}
