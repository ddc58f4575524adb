#pragma once

#include <string>
#include <string_view>

/// What a region's lock file BONARIX.LCK says: one line "USER HOST PID START", ended by CR LF
/// or LF, anything after the fourth field ignored.
struct LockHolder {
  /// The four fields; "?" for one the line lacks, and in place of any control byte.
  std::string user = "?";
  std::string host = "?";
  std::string pid = "?";
  std::string start = "?";
  /// True when the line holds all four fields and PID is a decimal number.
  bool parsed = false;
};

/// Reads the lock's bytes as the program writes them.
LockHolder ReadLockHolder(std::string_view bytes);

/// For a note: who holds the lock and since when, and, when the lock names this host and a
/// process that no longer runs, that it was left behind.
std::string DescribeLock(const LockHolder& holder);
