#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// An owned file descriptor with the low-level operations the working copies need. Move-only.
class RawFile {
public:
  /// Read: read only. Update: read/write, never created. Append: write at end, created when
  /// missing (mode 0666 & umask). AppendExisting: write at end, never created (ENOENT when
  /// missing). CreateTruncate: write, created or truncated to 0. CreateNew: write, created,
  /// failing (EEXIST) when the file exists in any case, so that of two programs, even on two
  /// machines sharing the directory, only one succeeds.
  enum class Mode { Read, Update, Append, AppendExisting, CreateTruncate, CreateNew };

  /// Opens the (resolved) path; see IsOpen, errno kept on failure.
  static RawFile Open(std::string_view labPath, Mode mode);
  ~RawFile();
  RawFile(RawFile&& other) noexcept;
  RawFile& operator=(RawFile&& other) noexcept;
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  bool IsOpen() const;
  /// Bytes read (0 at end), -1 on error.
  long Read(char* buffer, size_t size);
  /// Bytes read from position pos on, without moving the file position (0 at end), -1 on error.
  long ReadAt(long long pos, char* buffer, size_t size);
  /// Writes all n bytes (retrying short writes); false on failure.
  bool WriteAll(const char* bytes, size_t n);
  /// fsync; false on failure.
  bool Sync();
  /// Closes; false when close failed or the file was not open. The destructor closes without
  /// reporting.
  bool Close();

private:
  explicit RawFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

/// Appends every byte of the file at path to bytes, through RawFile (so through the fault seam);
/// false when it cannot be opened or read (errno kept).
bool ReadWholeFile(std::string_view labPath, std::string& bytes);
