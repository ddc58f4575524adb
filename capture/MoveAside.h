#pragma once

#include <string>
#include <vector>

/// What MoveAside did.
struct MovedAside {
  int number = 0;             // the recovery number the copies took; 0 when none was there
  std::vector<bool> cleared;  // per path: nothing is at it any more
  bool AllCleared() const;
};

/// The first recovery number from `from` on that none of paths has taken: no path.N,
/// path.N.done or path.N.dropped exists in any case; 0 when there is none left.
int FirstFreeNumber(const std::vector<std::string>& paths, int from);

/// Clears the names of the working copies before new copies are made under them. A file found
/// there was left by a run that ended without putting its copies in place or deleting them (a
/// fatal error, a crash, copies that no longer matched the region's files), so it may hold
/// entries the user confirmed and labelled bags for. The copies found are renamed to path.N
/// with one N for all of them (delme.dat.3 goes with delme.bag.3): the first N for which no
/// path.N and no path.N.done exists in any case. Each rename never replaces, so one recovery
/// file never overwrites another; a name taken between the look and the rename sends that copy
/// to the next free number. A copy that cannot be moved stays where it is (cleared false) and
/// the others are still moved.
MovedAside MoveAside(const std::vector<std::string>& paths);
