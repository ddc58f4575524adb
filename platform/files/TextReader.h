#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

/// Reads a file the way the C run-time's text mode does: every carriage return is dropped
/// wherever it stands, the first Ctrl-Z (26) ends the data, a line is everything up to and
/// including the next line feed, at most 999 characters a read (a longer line comes in pieces,
/// each a line of its own). One 1000-byte line buffer is reused for all lines; nothing is
/// allocated per line. Lines may contain NUL bytes (callers treat lines as C strings).
/// A read error ends the data. Move-only.
class TextReader {
public:
  /// Opens the file for reading; see IsOpen.
  explicit TextReader(std::string_view labPath);
  /// A reader over memory, for tests and fuzzing.
  static TextReader FromBytes(std::string bytes);
  ~TextReader();
  TextReader(TextReader&& other) noexcept;
  TextReader& operator=(TextReader&& other) noexcept;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// True when the file could be opened (always true for a reader over memory).
  bool IsOpen() const;
  /// The next line, NUL-terminated, in the reader's own buffer (valid until the next call, and
  /// writable: callers cut it in place); nullptr when the data has ended.
  char* ReadLine();
  /// The characters of the line ReadLine last gave before its first NUL (its line feed
  /// included when it has one), as strlen would count them; known without a second scan.
  size_t LineLength() const { return lineLength_; }

  /// Size of the line buffer: 999 characters and the terminating NUL.
  static constexpr size_t kLineSize = 1000;

private:
  TextReader() = default;
  bool Refill();
  void CloseFd();

  int fd_ = -1;
  bool open_ = false;
  bool ended_ = false;
  std::unique_ptr<char[]> block_;
  size_t blockSize_ = 0;  // capacity of block_
  size_t blockLen_ = 0;   // bytes held
  size_t blockPos_ = 0;   // next byte to take
  size_t lineLength_ = 0;
  char line_[kLineSize] = {};
};
