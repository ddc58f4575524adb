#pragma once

#include <string>

/// A fresh directory (mkdtemp under TMPDIR, else /tmp) made once per fuzzing process and removed
/// with everything in it when the process ends normally.
class TempFolder {
public:
  /// The process's folder; aborts when it cannot be made.
  static const TempFolder& Get();
  /// The path of name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  ~TempFolder();

private:
  TempFolder();
  std::string path_;
};

/// Writes bytes to path, replacing the file; aborts when that fails.
void WriteFileBytes(const std::string& path, const std::string& bytes);
/// The bytes of path; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);
