#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A database copy left beside the working copies by a run that ended before its work was
/// put in place (delme.dat.N), as read against the region's database file now.
struct RecoveryCopy {
  std::string path;
  bool follows = false;           // it begins with every byte the database file holds now
  bool holdsNothingMore = false;  // it follows, and holds no byte beyond (a line end put after
                                  // data without one aside): a run that saved nothing
  std::string lines;              // the whole lines after those bytes (a cut last line left out)
  std::size_t entries = 0;        // the lines among them
  std::vector<long> bagNumbers;   // the bag numbers of those that read as entry lines
};

/// The database recovery copies in directory (names "delme.dat." and a number, in any case;
/// not those marked done), in order of their number; nothing when the directory cannot be read
/// (errno kept), which is not a directory without copies.
std::optional<std::vector<std::string>> FindRecoveryCopies(const std::string& directory);

/// The copies whose entries count as in use, beside the recovery copies offered back: those of
/// runs the user dropped at their end (delme.dat.N.dropped, in any case; never offered);
/// nothing when the directory cannot be read.
std::optional<std::vector<std::string>> FindDroppedCopies(const std::string& directory);

/// Keeps of copy's lines only those keep says yes to, its entries and bag numbers counted
/// again (lines already added back are not added twice).
void KeepLines(RecoveryCopy& copy, const std::function<bool(std::string_view)>& keep);

/// Reads the recovery copy at path against the database file at basePath (to its end of data).
/// False when either cannot be read.
bool ReadRecoveryCopy(const std::string& path, const std::string& basePath, RecoveryCopy& copy);

/// The bag numbers as a user reads them: sorted, runs as ranges ("17-19, 23"), at most a few
/// parts and "..." for the rest.
std::string BagNumberList(std::vector<long> numbers);

/// Marks a recovery copy as added back: renames path to path + ".done" without replacing.
bool MarkRecovered(const std::string& path);
