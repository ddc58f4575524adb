#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/LineJoiner.h"
#include "platform/files/TextReader.h"
#include "tools/PhysicalLineReader.h"
#include "tools/Progress.h"

/// A line too long for one read of the program's text reader (999 characters, its line feed
/// included), which the program therefore takes as several lines.
struct LongLine {
  std::int64_t line = 0;
  /// Characters without carriage returns and line feed.
  std::uint64_t length = 0;
  /// How many lines the program makes of it.
  std::int64_t pieces = 0;
};

/// A line with a NUL byte: the program's line ends there.
struct NulLine {
  std::int64_t line = 0;
  std::int64_t column = 0;
};

/// Where a file first holds a character written as UTF-8 (two to four bytes the program takes
/// as as many Windows-1252 characters).
struct Utf8Mark {
  std::int64_t line = 0;
  std::int64_t column = 0;
  /// The bytes of that character.
  std::string bytes;
};

/// What a file looks like to the program's text reads, beyond its records.
struct FileShape {
  bool readFailed = false;
  /// Every line longer than one read, in file order.
  std::vector<LongLine> longLines;
  /// The first kListedNuls lines with a NUL byte, and how many there are in all.
  std::vector<NulLine> nulLines;
  std::int64_t nulLineCount = 0;
  /// The first Ctrl-Z, when one stands in the file.
  std::optional<CtrlZMark> ctrlZ;
  /// Set when every byte above 127 the file holds is part of a well-formed UTF-8 character
  /// and there is at least one such character: the file was written as UTF-8.
  std::optional<Utf8Mark> utf8;

  static constexpr std::size_t kListedNuls = 100;
};

/// Characters the program's text reader takes at most in one read (the line feed included).
constexpr std::uint64_t kTextReadSize = 999;

/// True when a directory stands where the lab path names a file.
bool IsDirectoryAt(std::string_view labPath);

/// The program's text reader over one file, which notes the file's shape from the same reads:
/// the lines go to the reading rules' walks as the program would read them, and the shape is
/// complete once Finish has read the rest, so the file is read once. Progress (for a large
/// file) goes to progressOut.
class ShapeReader {
 public:
  ShapeReader(std::string_view labPath, std::ostream& progressOut);
  ShapeReader(const ShapeReader&) = delete;
  ShapeReader& operator=(const ShapeReader&) = delete;

  /// True when the file could be opened; otherwise OpenError holds the errno.
  bool IsOpen() const { return reader_.IsOpen(); }
  int OpenError() const { return reader_.OpenError(); }
  /// The next line as TextReader::ReadLine gives it; nullptr at the end of the data.
  char* ReadLine();
  /// As the TextReader's, for the line ReadLine last gave.
  std::size_t LineLength() const { return reader_.LineLength(); }
  std::int64_t LineNumber() const { return reader_.LineNumber(); }
  bool IsContinuation() const { return reader_.IsContinuation(); }

  /// Reads what is left of the file, past a Ctrl-Z too, and gives the whole file's shape.
  FileShape Finish();

 private:
  /// The file's size is looked up once, for the progress line's total and whether it shows.
  ShapeReader(std::string_view labPath, std::ostream& progressOut, std::uint64_t size);
  void Note(const FileLine& line);
  void EndLines();

  TextReader reader_;
  LineJoiner joiner_{PhysicalLineReader::kKept};
  Progress progress_;
  bool linesEnded_ = false;
  bool foreignBytes_ = false;
  std::optional<Utf8Mark> firstUtf8_;
  FileShape shape_;
};
