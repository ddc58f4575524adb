#pragma once

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

/// A scratch copy of the repository's sample/ folder in a fresh temporary directory, laid out
/// as a lab runs the program: that folder is the current directory and the program seems to run
/// from it, beside its profile. Everything is put back (current directory, executable path) and
/// the copy removed when the object goes.
class SampleCopy {
 public:
  SampleCopy();
  ~SampleCopy();
  SampleCopy(const SampleCopy&) = delete;
  SampleCopy& operator=(const SampleCopy&) = delete;

  /// The copy's folder, without a trailing '/'.
  const std::string& Root() const { return Dir.Path(); }
  /// Root() + "/" + relative.
  std::string Path(const std::string& relative) const { return Dir.File(relative); }

 private:
  TempDir Dir;
  std::filesystem::path StartedIn;
};
