#pragma once

#include <string>
#include <string_view>

/// Who holds a region: the one line of its lock file, "USER HOST PID START" ended by CR LF.
struct LockOwner {
  std::string user;   // login name, blanks replaced by '_'
  std::string host;   // host name, blanks replaced by '_'
  std::string pid;    // process id in decimal
  std::string start;  // local time the lock was taken, ISO 8601 with offset
  bool complete = false;  // all four fields were there and the process id is a number
};

/// The name of the lock file in a region's data directory.
inline constexpr std::string_view kRegionLockName = "BONARIX.LCK";

/// The lock line of owner: the four fields, single blanks between, CR LF at the end.
std::string FormatLockLine(const LockOwner& owner);
/// Reads a lock file's bytes: its first line (LF or CR LF), anything after the fourth field
/// ignored. A missing field reads as "?" and leaves the owner incomplete.
LockOwner ParseLockLine(std::string_view bytes);
/// This program as a lock names it, with the time now as the start.
LockOwner ThisProgram();

/// The exclusive hold of one region's data directory for this program, so that two programs
/// (on one machine, or on two sharing the directory) never give the same bag numbers. The
/// lock file is created with create-new: of two programs only one can succeed. Dropping the
/// object keeps the file (a program ended badly still has its working copies on disk); only
/// Release removes it.
class RegionLock {
public:
  enum class Result {
    Taken,    // this program holds the lock now
    InUse,    // another program's lock is there; Owner() says whose
    Failed,   // the lock could not be created, read or removed (errno kept): not taken
  };

  RegionLock() = default;
  ~RegionLock();
  RegionLock(const RegionLock&) = delete;
  RegionLock& operator=(const RegionLock&) = delete;

  /// Takes the lock at path unless another program holds it. A stale lock (this host, its
  /// process gone) is removed and taken without a question.
  Result Take(const std::string& path);
  /// Removes the lock that Take found in use and takes it; InUse when yet another program
  /// took it in between.
  Result TakeOver(const std::string& path);
  /// Removes the lock file when this program holds it and it still holds this program's
  /// line; true when nothing of this program's is left at the path. Holds nothing afterwards,
  /// whatever the outcome.
  bool Release();
  /// Lets go of the lock without removing its file, as the end of the program does: the lock
  /// then tells of an ended run (stale), whose copies the next start offers back.
  void Abandon();
  /// What the lock file at the held path says now.
  enum class Holding {
    Ours,       // it holds this program's line
    TakenOver,  // it holds another program's line (Owner() says whose): told to take over
    Unknown,    // it cannot be read or is gone (errno kept)
  };
  Holding Check();

  /// Whether this object holds a lock, and where.
  bool Held() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  /// The owner of the lock that was in use at the last Take or TakeOver.
  const LockOwner& Owner() const { return owner_; }

  /// Whether a lock found at path is stale: it names this host and a process that no longer
  /// runs (for this very process: no RegionLock of it holds that path any more).
  static bool IsStale(const LockOwner& owner, const std::string& path);

private:
  Result Create(const std::string& path);
  bool TakenHere() const;

  std::string path_;
  std::string line_;  // the line this program wrote
  LockOwner owner_;
};
