#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// Whether a TextReader drops carriage returns (as text mode does) or hands them on with the
/// other bytes (for a reader that must see a line as it stands in the file).
enum class CarriageReturns { Drop, Keep };

/// How a TextReader looks for a line's end while it copies the line: 16 bytes a step where the
/// processor has SSE2 (Wide, the program's way: the export reads a million lines), or byte by
/// byte (Bytewise: the plain path the wide one is held to, and what a processor without SSE2
/// does). Both give the same lines.
enum class LineScan { Wide, Bytewise };

/// Reads a file the way the C run-time's text mode does: every carriage return is dropped
/// wherever it stands, the first Ctrl-Z (26) ends the data, a line is everything up to and
/// including the next line feed, at most 999 characters a read (a longer line comes in pieces,
/// each a line of its own). Each line is copied into one reused 1000-byte line buffer; nothing
/// is allocated per line. Lines may contain NUL bytes (callers treat lines as C strings).
/// Each line also tells where it stands in the file: the file's line (lines end at line feeds,
/// so the pieces of a long line share one number) and the offset of its first byte.
/// A read error ends the data (ReadFailed tells it apart from the end of the file). The one
/// place where the program and its tools read a file line by line. Move-only.
class TextReader {
 public:
  /// Opens the file for reading; see IsOpen. CarriageReturns::Keep keeps every byte but the
  /// Ctrl-Z and what follows it.
  explicit TextReader(std::string_view labPath, CarriageReturns crs = CarriageReturns::Drop);
  /// A reader over memory, for tests and fuzzing; scan as LineScan says.
  static TextReader FromBytes(std::string bytes, CarriageReturns crs = CarriageReturns::Drop,
                              LineScan scan = LineScan::Wide);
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
  char* ReadLine();
  /// The characters of the line ReadLine last gave before its first NUL (its line feed
  /// included when it has one), as strlen would count them; known without a second scan.
  size_t LineLength() const { return lineLength_; }
  /// Every character of the line ReadLine last gave, NUL bytes included (its line feed too).
  size_t LineBytes() const { return lineBytes_; }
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
  bool Refill();
  void CloseFd();
  void EndLine(size_t stored, bool nul, uint64_t offset);
  void MoveFrom(TextReader& other) noexcept;

  int fd_ = -1;
  bool open_ = false;
  int openError_ = 0;
  bool keepCrs_ = false;
  LineScan scan_ = LineScan::Wide;
  bool ended_ = false;
  bool endedAtCtrlZ_ = false;
  bool readFailed_ = false;
  std::unique_ptr<char[]> block_;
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
  char line_[kLineSize] = {};
};
