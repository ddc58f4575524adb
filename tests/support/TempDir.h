#pragma once

#include <string>

/// A fresh directory under the system's temporary directory (mkdtemp), removed with everything
/// in it when the object goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The directory, without a trailing '/'.
  const std::string& Path() const { return Dir; }
  /// Path() + "/" + name.
  std::string File(const std::string& name) const;

private:
  std::string Dir;
};
