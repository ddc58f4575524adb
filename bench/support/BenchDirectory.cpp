/*
 * Makes a uniquely named directory under /tmp and deletes it with its contents on destruction.
 */
#include "bench/support/BenchDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

BenchDirectory::BenchDirectory(const std::string& stem) {
  const std::string pattern = "/tmp/" + stem + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp replaces the X's in place, so it needs a writable, terminated copy.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) dir_ = buffer.data();
}

BenchDirectory::~BenchDirectory() {
  // Still empty if mkdtemp failed.
  if (dir_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}
