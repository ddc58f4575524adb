#pragma once

#include <string>
#include <string_view>

#include "tools/Findings.h"
#include "tools/RegionFiles.h"

/// What a region's lock file BONARIX.LCK says: one line "USER HOST PID START BOOT", ended by
/// CR LF or LF, anything after the fifth field ignored. BOOT, the host's boot id, came later:
/// older programs write the four first fields only.
struct LockHolder {
  /// The four first fields; "?" for one the line lacks, and in place of any control byte.
  std::string user = "?";
  std::string host = "?";
  std::string pid = "?";
  std::string start = "?";
  /// The boot id; empty when the line has none, or a fifth field not of a boot id's form.
  std::string boot;
  /// True when the line holds the four first fields and PID is a decimal number.
  bool parsed = false;
};

/// Reads the lock's bytes as the program writes them.
LockHolder ReadLockHolder(std::string_view bytes);

/// For a note: who holds the lock and since when, and, when the lock names this host and
/// either another boot of it (restarted since) or a process that no longer runs, that it was
/// left behind.
std::string DescribeLock(const LockHolder& holder);

/// The path of the region's lock file, BONARIX.LCK in its directory (the name matched without
/// regard to case); the program leaves its recovery copies beside it.
std::string LockPath(const RegionFiles& region);

/// Notes who holds the lock at findings' path, when one stands there; a lock that stands there
/// but cannot be read is a fault (the program cannot take the region). Only the lock's first
/// bytes are read, through the file layer (only a regular file, never waiting).
void CheckLock(FileFindings& findings);
