#pragma once

#include <string>
#include <vector>

/// A database copy left beside the working copies by a run that ended before its work was
/// put in place (delme.dat.N), as read against the region's database file now.
struct RecoveryCopy {
  std::string path;
  bool follows = false;      // it begins with every byte the database file holds now
  std::string lines;         // the whole lines after those bytes (a cut last line left out)
  std::size_t entries = 0;         // the lines among them
  std::vector<long> bagNumbers;    // the bag numbers of those that read as entry lines
};

/// The database recovery copies in directory (names "delme.dat." and a number, in any case;
/// not those marked done), in order of their number.
std::vector<std::string> FindRecoveryCopies(const std::string& directory);

/// Reads the recovery copy at path against the database file at basePath (to its end of data).
/// False when either cannot be read.
bool ReadRecoveryCopy(const std::string& path, const std::string& basePath, RecoveryCopy& copy);

/// The bag numbers as a user reads them: sorted, runs as ranges ("17-19, 23"), at most a few
/// parts and "..." for the rest.
std::string BagNumberList(std::vector<long> numbers);

/// Marks a recovery copy as added back: renames path to path + ".done" without replacing.
bool MarkRecovered(const std::string& path);
