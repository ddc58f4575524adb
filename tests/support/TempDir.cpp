/*
 * Owns a uniquely named directory from construction to destruction.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bonarix-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  Dir = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing.
  std::filesystem::remove_all(Dir, ignored);
}

std::string TempDir::File(const std::string& name) const { return Dir + "/" + name; }
