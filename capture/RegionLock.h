#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Who holds a region: the one line of its lock file, "USER HOST PID START BOOT" ended by CR LF.
/// BOOT came later: a line of the four first fields is still a whole lock.
struct LockOwner {
  std::string user;       // login name, blanks replaced by '_'
  std::string host;       // host name, blanks replaced by '_'
  std::string pid;        // process id in decimal
  std::string start;      // local time the lock was taken, ISO 8601 with offset
  std::string boot;       // the host's boot id when it was taken; empty when the line has none
  bool complete = false;  // the four first fields were there and the process id is a number
};

/// The name of the lock file in a region's data directory.
inline constexpr std::string_view kRegionLockName = "BONARIX.LCK";

/// The lock line of owner: its fields, single blanks between, CR LF at the end; the boot id
/// only when there is one.
std::string FormatLockLine(const LockOwner& owner);
/// Reads a lock file's bytes: its first line (LF or CR LF), anything after the fifth field
/// ignored. A missing one of the four first fields reads as "?" and leaves the owner
/// incomplete; a fifth field is the boot id only when it has a boot id's form (else none).
LockOwner ParseLockLine(std::string_view bytes);
/// This program as a lock names it, with the time now as the start and this host's boot id
/// (none where the system does not tell it).
LockOwner ThisProgram();

/// The exclusive hold of one region's data directory for this program, so that two programs
/// (on one machine, or on two sharing the directory) never give the same bag numbers. The
/// lock file appears whole or not at all: its line is written to a file of its own beside it,
/// which is then renamed to the lock's name without replacing, so of two programs only one
/// can succeed and no reader ever finds it empty. A lock is replaced (stale, taken over) or
/// removed only under an advisory lock on it, and only while it still holds the line that was
/// judged. Dropping the object keeps the file (a program ended badly still has its working
/// copies on disk); only Release removes it.
class RegionLock {
 public:
  enum class Result {
    Taken,   // this program holds the lock now
    InUse,   // another program's lock is there; Owner() says whose
    Failed,  // the lock could not be created, read or removed (errno kept): not taken
  };

  RegionLock() = default;
  ~RegionLock();
  RegionLock(const RegionLock&) = delete;
  RegionLock& operator=(const RegionLock&) = delete;

  /// Takes the lock at path unless another program holds it. A stale lock (see IsStale) is
  /// replaced by this program's without a question, and only while it still holds the line
  /// judged stale: of many programs finding it together, one takes it and the others find
  /// that one's lock in use. Where the directory cannot lock a file, a stale lock is InUse
  /// (the user decides, through TakeOver).
  Result Take(const std::string& path);
  /// Replaces the lock that the last Take or TakeOver found in use (Owner()) by this
  /// program's, only while it still holds that very line; InUse, with Owner() the new one,
  /// when it changed in between. Taken at once when the path is free by then.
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

  /// Whether a lock found at path is stale: it is whole, names this host and this boot of it,
  /// and a process that no longer runs (for this very process: no RegionLock of it holds that
  /// path any more). A lock of another boot (this host before a restart, or another machine of
  /// the same name) is never stale: its process ids say nothing here. A lock without a boot
  /// id is judged by its process alone.
  static bool IsStale(const LockOwner& owner, const std::string& path);

 private:
  enum class Swap;
  /// Whether a replacement may go on where the directory cannot lock a file (the user said
  /// yes to taking the region, or the lock is this program's own).
  enum class Unguarded { Refused, Allowed };
  std::optional<Result> Create(const std::string& path, const std::string& line);
  std::optional<Result> Found(const std::string& path);
  Swap SwapIfStill(const std::string& path, const std::string& expected, const std::string& line,
                   Unguarded unguarded);
  void Hold(const std::string& path, const std::string& line);
  bool TakenHere() const;

  std::string path_;
  std::string line_;  // the line this program wrote
  LockOwner owner_;
  std::optional<std::string> shown_;  // the bytes of the lock in use owner_ was read from
};
