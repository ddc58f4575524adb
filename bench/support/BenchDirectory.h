#pragma once

#include <string>

/// A fresh directory /tmp/<stem>-XXXXXX (mkdtemp) for a benchmark's generated files, removed
/// with everything in it when the object goes.
class BenchDirectory {
 public:
  /// Makes the directory; Made() says whether that worked.
  explicit BenchDirectory(const std::string& stem);
  ~BenchDirectory();
  BenchDirectory(const BenchDirectory&) = delete;
  BenchDirectory& operator=(const BenchDirectory&) = delete;

  /// False when mkdtemp failed; Path() is empty then.
  bool Made() const { return !dir_.empty(); }
  /// The directory, without a trailing '/'.
  const std::string& Path() const { return dir_; }
  /// Path() + "/" + name.
  std::string File(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};
