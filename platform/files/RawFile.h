#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Which file a name or a descriptor reaches: the same file keeps it through renames, and a
/// file put in its place by another program has another.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator!=(const FileId& other) const { return !(*this == other); }
};

/// The identity of the file the (resolved) path names now; nothing when there is none there or
/// it cannot be looked up (errno kept: ENOENT or ENOTDIR alone say there is none).
std::optional<FileId> FileIdAt(std::string_view labPath);

/// Who may do what with a file: its permission bits and its group, which a file made to take
/// its place (a rewritten file, a working copy renamed over a region file) takes on, so that
/// the lab's other users keep the access they had.
struct FileAccess {
  unsigned mode = 0;  // the permission bits, set-id and sticky bits included (07777)
  unsigned group = 0;
};

/// An owned file descriptor with the low-level operations the working copies need. Move-only.
/// Only a regular file is ever opened (see OpenResolved: EISDIR for a directory, ENXIO for a
/// FIFO, device or socket), and the open never waits.
class RawFile {
 public:
  /// Read: read only. Update: read/write, never created. Append: write at end, created when
  /// missing (mode 0666 & umask). AppendExisting: write at end, never created (ENOENT when
  /// missing). CreateTruncate: write, created or truncated to 0. CreateNew: write, created
  /// (0666 & umask), failing (EEXIST) when the name exists in any case, a symbolic link
  /// included (never followed), so that of two programs, even on two machines sharing the
  /// directory, only one succeeds, and a name planted in a shared directory never leads the
  /// write elsewhere. CreateNewPrivate: as CreateNew, but made 0600, for a file that is given
  /// another file's access (TakeAccess) before anything is written to it.
  enum class Mode {
    Read,
    Update,
    Append,
    AppendExisting,
    CreateTruncate,
    CreateNew,
    CreateNewPrivate
  };

  /// Opens the (resolved) path; see IsOpen, errno kept on failure.
  static RawFile Open(std::string_view labPath, Mode mode);
  ~RawFile();
  RawFile(RawFile&& other) noexcept;
  RawFile& operator=(RawFile&& other) noexcept;
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  bool IsOpen() const;
  /// The identity of the open file; nothing when not open.
  std::optional<FileId> Identity() const;
  /// The size in bytes of the open file now; nothing when not open or it cannot be had.
  std::optional<std::uint64_t> Size() const;
  /// The access of the open file; nothing when not open or it cannot be had.
  std::optional<FileAccess> Access() const;
  /// Gives the open file access's group, where the user may (a group the user is not in is
  /// left as the system chose it), then its mode, where the file system can hold it (one
  /// that cannot, such as FAT, keeps the mode it gives every file). False on any other
  /// failure, errno kept.
  bool TakeAccess(const FileAccess& access);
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

/// Appends every byte of the file at path to bytes, through RawFile (so through the fault seam),
/// up to the size the file had when it was opened, so that a file that grows as it is read
/// cannot make it read without end; false when it cannot be opened or read (errno kept).
bool ReadWholeFile(std::string_view labPath, std::string& bytes);
