#pragma once

#include <optional>
#include <string>
#include <vector>

// Reading the lab's files back after a run, with the standard library only, so that a check
// neither goes through nor counts in the file layer under test.

/// The bytes of path; nothing when it cannot be read (missing, or a directory).
std::optional<std::string> ReadFileBytes(const std::string& path);
/// The names in directory that begin with prefix, sorted.
std::vector<std::string> NamesIn(const std::string& directory, const std::string& prefix);

/// A database file read as the bytes it started from and the entry lines added after them.
struct DatabaseTail {
  bool keepsStart = false;         ///< the file begins with exactly the starting bytes
  std::vector<std::string> lines;  ///< the whole lines after them, each with its CR LF
  std::string partial;             ///< bytes after the last line end (a line cut short)
};
/// Splits bytes after start (nothing is split when they do not begin with it).
DatabaseTail SplitAfter(const std::string& bytes, const std::string& start);

/// The line a save on the Pacific sample's remembered form writes (space OTPT-02, number 2;
/// context 3; bone 10; taxon 302) for bones and bag, spelled out as BASE.DAT must hold it.
std::string PacificEntryLine(int bones, long bag);
/// The bag number an entry line ends with; -1 when there is none.
long EntryBagNumber(const std::string& line);

/// The bag number at the end of the first BAG.DAT line whose site code (columns 7 to 10) is
/// code; nothing when there is no such line.
std::optional<long> SiteBagNumber(const std::string& bagFile, const std::string& code);
/// bagFile with that line's number replaced by number, right-aligned where the old one ended,
/// every other byte as it was.
std::string WithSiteBagNumber(std::string bagFile, const std::string& code, long number);
