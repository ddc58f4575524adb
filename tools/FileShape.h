#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/PhysicalLineReader.h"

/// A line too long for one read of the program's text reader (999 characters, its line feed
/// included), which the program therefore takes as several lines.
struct LongLine {
  std::int64_t line = 0;
  /// Characters without carriage returns and line feed.
  std::uint64_t length = 0;
  /// How many lines the program makes of it, and the index (0-based, counted over the lines the
  /// program reads) of the first of them.
  std::int64_t pieces = 0;
  std::int64_t firstPiece = 0;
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
  bool opened = false;
  int openError = 0;
  /// True when a directory stands where the file belongs (opened stays false).
  bool isDirectory = false;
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

/// Reads the file once, start to end; progress (for a large file) goes to progressOut.
FileShape ScanFile(std::string_view labPath, std::ostream& progressOut);
