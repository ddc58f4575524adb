#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// Whether a TextReader drops carriage returns (as text mode does) or hands them on with the
/// other bytes (for a reader that must see a line as it stands in the file).
enum class CarriageReturns { Drop, Keep };

/// Reads a file the way the C run-time's text mode does: every carriage return is dropped
/// wherever it stands, the first Ctrl-Z (26) ends the data, a line is everything up to and
/// including the next line feed, at most 999 characters a read (a longer line comes in pieces,
/// each a line of its own). A line is handed where it lies in the block read, or copied into one
/// reused 1000-byte line buffer when it must be changed; nothing is allocated per line. Lines
/// may contain NUL bytes (callers treat lines as C strings).
/// Each line also tells where it stands in the file: the file's line (lines end at line feeds,
/// so the pieces of a long line share one number) and the offset of its first byte.
/// A read error ends the data (ReadFailed tells it apart from the end of the file). The one
/// place where the program and its tools read a file line by line. Move-only.
class TextReader {
public:
  /// Opens the file for reading; see IsOpen. CarriageReturns::Keep keeps every byte but the
  /// Ctrl-Z and what follows it.
  explicit TextReader(std::string_view labPath, CarriageReturns crs = CarriageReturns::Drop);
  /// A reader over memory, for tests and fuzzing.
  static TextReader FromBytes(std::string bytes, CarriageReturns crs = CarriageReturns::Drop);
  ~TextReader();
  TextReader(TextReader&& other) noexcept;
  TextReader& operator=(TextReader&& other) noexcept;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// True when the file could be opened (always true for a reader over memory). Only a regular
  /// file is opened, without waiting: a directory fails with EISDIR, a FIFO, device or socket
  /// with ENXIO, before any read.
  bool IsOpen() const;
  /// The errno of a failed open; 0 when the file was opened.
  int OpenError() const { return openError_; }
  /// The next line, NUL-terminated, in the reader's own memory (valid until the next call, and
  /// writable: callers cut it in place); nullptr when the data has ended.
  char* ReadLine() {
    if (char* line = TakePlainLine()) return line;
    return ReadOtherLine();
  }
  /// The characters of the line ReadLine last gave before its first NUL (its line feed
  /// included when it has one), as strlen would count them; known without a second scan.
  size_t LineLength() const { return lineLength_; }
  /// Every character of the line ReadLine last gave, NUL bytes included (its line feed too).
  size_t LineBytes() const { return lineBytes_; }
  /// True when the line ReadLine last gave is known to hold no control character (no byte
  /// below 32: no tab, no NUL) but its line feed, found in the pass that found its end; false
  /// when it may hold one. A caller that would look for tabs can then spare the look.
  bool LineIsPlain() const { return plain_; }
  /// The file's line (from 1; a line feed ends one) on which the line ReadLine last gave
  /// stands; 0 before the first.
  int64_t LineNumber() const { return lineNumber_; }
  /// True when the line ReadLine last gave is a later piece of a file line longer than one read.
  bool IsContinuation() const { return continuation_; }
  /// The offset in the file of the first byte ReadLine took for the line it last gave (a
  /// carriage return it dropped included).
  uint64_t LineOffset() const { return lineOffset_; }

  /// Bytes taken from the file so far (the whole block that was read last included).
  uint64_t BytesRead() const { return blockStart_ + blockLen_; }
  /// True once the data have ended at a Ctrl-Z.
  bool EndedAtCtrlZ() const { return endedAtCtrlZ_; }
  /// True when a read failed before the end of the file (here or in ReadPastEnd).
  bool ReadFailed() const { return readFailed_; }
  /// Once the data have ended at a Ctrl-Z: the bytes after it, a block at a time, empty at the
  /// end of the file. The program never asks: for it nothing after a Ctrl-Z exists; the tools
  /// measure what it hides. Empty when the data ended otherwise.
  std::string_view ReadPastEnd();

  /// Size of the line buffer: 999 characters and the terminating NUL.
  static constexpr size_t kLineSize = 1000;

private:
  TextReader() = default;
  char* TakePlainLine();
  char* ReadOtherLine();
  /// Where the first control character at or after from stands, or limit (or past it) when
  /// none stands before limit: a search never looks further than the piece it may cut, so a
  /// line of millions of characters costs its length, not its length for every piece.
  size_t NextControl(size_t from, size_t limit) const;
  /// Marks the control characters of the block's data in controls_.
  void MarkControls();
  bool Refill();
  void CloseFd();
  char* TakeWholeLine();
  char* CopyLine();
  void EndLine(char* line, size_t stored, bool nul, uint64_t offset);
  void MoveFrom(TextReader& other) noexcept;

  int fd_ = -1;
  bool open_ = false;
  int openError_ = 0;
  bool keepCrs_ = false;
  bool ended_ = false;
  bool endedAtCtrlZ_ = false;
  bool readFailed_ = false;
  std::unique_ptr<char[]> block_;
  /// The block's control characters (see MarkControlBits), marked as each block is read.
  std::unique_ptr<uint64_t[]> controls_;
  size_t blockSize_ = 0;  // capacity of block_
  size_t blockLen_ = 0;   // bytes held
  size_t blockPos_ = 0;   // next byte to take
  size_t lineLength_ = 0;
  size_t lineBytes_ = 0;
  uint64_t blockStart_ = 0;  // offset in the file of block_[0]
  uint64_t lineOffset_ = 0;
  int64_t lineNumber_ = 0;
  bool continuation_ = false;
  bool lineOpen_ = false;  // the last line given had no line feed: the next continues it
  bool plain_ = false;
  char line_[kLineSize] = {};
};

// The next control character of the block at or after from (the block's length when none is
// before its end).
inline size_t TextReader::NextControl(size_t from, size_t limit) const {
  size_t word = from / 64;
  const size_t lastWord = limit / 64;
  const uint64_t here = controls_[word] & (~uint64_t{0} << (from % 64));
  // A line is mostly shorter than 64 bytes, so its end is in this word or the next: chosen
  // without a branch, since which of the two it is changes from line to line.
  const uint64_t next = controls_[word + 1];
  uint64_t bits = here != 0 ? here : next;
  word += here != 0 ? 0 : 1;
  while (bits == 0) {
    if (word >= lastWord) return limit;
    bits = controls_[++word];
  }
  return word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
}

// Nearly every line of a lab's file lies whole in the block, holds no control character and ends
// in CR LF, under 999 characters: such a line is handed out of the block where it lies, its
// CR LF turned into LF NUL in place (the bytes are taken and never looked at again). Inline,
// since it is the reader's work for all but a few lines of a file; null for any other line.
inline char* TextReader::TakePlainLine() {
  if (ended_ || keepCrs_) return nullptr;
  const size_t start = blockPos_;
  const size_t cr = NextControl(start, start + kLineSize - 1);
  char* block = block_.get();
  // The CR must come within the first kLineSize - 1 bytes, so that the line with its LF holds
  // at most 999 characters.
  if (cr - start >= kLineSize - 1 || cr + 1 >= blockLen_ || block[cr] != '\r' || block[cr + 1] != '\n') {
    return nullptr;
  }
  block[cr] = '\n';
  block[cr + 1] = '\0';
  lineBytes_ = lineLength_ = cr + 1 - start;
  lineOffset_ = blockStart_ + start;
  blockPos_ = cr + 2;
  continuation_ = lineOpen_;
  if (!continuation_) ++lineNumber_;
  lineOpen_ = false;
  plain_ = true;
  return block + start;
}
