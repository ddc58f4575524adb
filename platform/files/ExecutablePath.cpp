#include "platform/files/ExecutablePath.h"

#include <unistd.h>

#include <climits>
#include <utility>

namespace {

std::string& TestOverride() {
  static std::string path;
  return path;
}

}  // namespace

std::string ExecutablePath() {
  if (!TestOverride().empty()) return TestOverride();
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // A result that fills the whole buffer may have been cut: treat it as not found.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

void SetExecutablePathForTests(std::string path) { TestOverride() = std::move(path); }
