#pragma once

#include <string>

/// A directory that this process can switch between writable and read-only, as a file system
/// remounted read-only or a write-protected stick would be. Permission bits do not stop root,
/// so it is a bind mount of the directory onto itself, in a mount namespace of this process's
/// own: nothing outside the process sees it, and it goes with the process however that ends.
/// Needs root (CAP_SYS_ADMIN); see Unavailable.
class ReadOnlyMount {
 public:
  /// Binds directory (writable at first); see Bound.
  explicit ReadOnlyMount(const std::string& directory);
  /// Unmounts.
  ~ReadOnlyMount();
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  /// Empty when the bind was made; else why not (the system does not allow it).
  const std::string& Unavailable() const { return Why; }
  /// Makes the directory read-only; false when that failed.
  bool MakeReadOnly();
  /// Makes it writable again; false when that failed.
  bool MakeWritable();

 private:
  std::string Directory;
  std::string Why;
};
