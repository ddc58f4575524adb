#include "platform/files/ExecutablePath.h"

#include <unistd.h>

#include <climits>
#include <utility>

namespace {

std::string& Override() {
  static std::string path;
  return path;
}

}  // namespace

std::string ExecutablePath() {
  if (!Override().empty()) return Override();
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // A result that fills the whole buffer may have been cut: treat it as not found.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

void SetExecutablePath(std::string path) { Override() = std::move(path); }

void SetExecutablePathForTests(std::string path) { SetExecutablePath(std::move(path)); }
