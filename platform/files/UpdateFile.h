#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

/// A file opened for update in binary mode ("r+b", never created): lines keep their carriage
/// returns; reads report where each line began; positioned writes. Move-only.
class UpdateFile {
 public:
  explicit UpdateFile(std::string_view labPath);
  ~UpdateFile();
  UpdateFile(UpdateFile&& other) noexcept;
  UpdateFile& operator=(UpdateFile&& other) noexcept;
  UpdateFile(const UpdateFile&) = delete;
  UpdateFile& operator=(const UpdateFile&) = delete;

  /// True when the file exists, is a regular file and could be opened for reading and writing
  /// (EISDIR for a directory, ENXIO for a FIFO, device or socket, found before any read).
  bool IsOpen() const;
  /// The next line, NUL-terminated, in a reused buffer; nullptr at the end of the file (or on a
  /// read error, see ReadFailed). A line ends after its line feed or at 999 characters, its
  /// carriage returns kept but not counted: the pieces of a long line are the text reader's, so
  /// a line read here is the line the program's next run reads. No Ctrl-Z handling.
  char* ReadLine();
  /// True when a read of the file failed (as opposed to reaching its end).
  bool ReadFailed() const;
  /// File position at which the line last read began.
  long LineStart() const;
  /// File position after the line last read.
  long Position() const;
  /// Writes exactly n bytes at pos; false on any failure or short write. Later reads see them.
  bool WriteAt(long pos, const char* bytes, size_t n);
  /// Closes; false when the close failed or the file was not open. The destructor closes too.
  bool Close();

  /// The characters of a line, its carriage returns not counted, and the terminating NUL.
  static constexpr size_t kLineSize = 1000;

 private:
  bool Refill();

  int fd_ = -1;
  bool readFailed_ = false;
  std::unique_ptr<char[]> block_;
  size_t blockLen_ = 0;
  size_t blockPos_ = 0;
  long lineStart_ = 0;
  long position_ = 0;
  /// Kept from line to line: a line longer than kLineSize bytes (many carriage returns) makes it
  /// grow once.
  std::string line_;
};
