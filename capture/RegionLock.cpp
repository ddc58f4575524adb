#include "capture/RegionLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <random>

#include "platform/files/BootId.h"
#include "platform/files/FileFaults.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "platform/files/RawFile.h"

namespace {

// A lock line is one short line; anything longer is not ours to read.
constexpr size_t kLockReadSize = 4096;
// Take's and TakeOver's looks at the lock: each one after the first follows a change another
// program made between a look and an act, so a few always suffice.
constexpr int kTakeAttempts = 5;
// Names tried for the file the line is written to before it becomes the lock.
constexpr int kNewFileAttempts = 3;

// The locks this process holds, by resolved path, and which RegionLock holds each: a lock
// naming this process that none holds any more was left by a program (a form) that ended
// badly, and two holders in one process write the same line, so only this tells them apart.
std::map<std::string, const RegionLock*>& HeldHere() {
  static std::map<std::string, const RegionLock*> held;
  return held;
}

std::string NoBlanks(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

std::string LoginName() {
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name[0] != '\0')
    return NoBlanks(entry->pw_name);
  if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0')
    return NoBlanks(user);
  return "unknown";
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "unknown";
  return NoBlanks(name);
}

// ISO 8601 with the offset written +hh:mm, as strftime's %z gives +hhmm.
std::string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string stamp(text, n);
  if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");
  return stamp;
}

bool IsDecimal(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The bytes of the lock file at path; false when it could not be read (errno kept).
bool ReadLockFile(const std::string& path, std::string& bytes) {
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  if (!file.IsOpen()) return false;
  bytes.assign(kLockReadSize, '\0');
  const long n = file.Read(bytes.data(), bytes.size());
  if (n < 0) return false;
  bytes.resize(static_cast<size_t>(n));
  return true;
}

// A name beside the lock for a file of this process's own: the process id and random digits,
// so that no program on any host sharing the directory picks it too.
std::string NameBeside(const std::string& path) {
  std::random_device random;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08x", random());
  return ResolvePath(path + "." + std::to_string(getpid()) + "-" + digits + ".tmp");
}

void UnlinkKeepingErrno(const std::string& path) {
  const int saved = errno;
  Unlink(path);
  errno = saved;
}

// Every user of the region must read its lock to be told who holds it, and a stale one to be
// taken over quietly, whatever the umask of the user who took it: the lock is readable by all
// and writable by its group (the lab's, in a set-group-id folder), never by others.
constexpr unsigned kLockMode = 0664;

bool GiveLockAccess(RawFile& file) {
  const std::optional<FileAccess> made = file.Access();
  return made && file.TakeAccess(FileAccess{kLockMode, made->group});
}

// Writes line, flushed, to a new file beside path, so that the lock can appear with its line
// in one step; the file's name, or empty (errno kept, nothing left behind). Created exclusive,
// so a name that is already there, a link to elsewhere too, is never written through.
std::string WriteBeside(const std::string& path, const std::string& line) {
  for (int attempt = 0; attempt < kNewFileAttempts; ++attempt) {
    std::string name = NameBeside(path);
    RawFile file = RawFile::Open(name, RawFile::Mode::CreateNewPrivate);
    if (!file.IsOpen()) {
      if (errno == EEXIST) continue;
      return std::string();
    }
    if (GiveLockAccess(file) && file.WriteAll(line.data(), line.size()) && file.Sync() &&
        file.Close()) {
      return name;
    }
    UnlinkKeepingErrno(name);
    return std::string();
  }
  return std::string();
}

// An advisory lock (flock) on the file a lock's path names, held while what the file says is
// judged and the file is replaced or removed. Every replacement or removal of a lock is made
// under it, and only after seeing, with it held, that the path still names the file it was
// taken on; a new lock appears only where there is none (a rename that never replaces). So
// each lock file is replaced or removed by one program at most, and a line judged with the
// guard held is still the lock's when it is replaced: of many programs finding one stale lock,
// one replaces it, the others then find the path naming another file and look again. (Moving
// the stale file aside to judge it instead would leave the name free meanwhile: a third program
// could take it, and a lock moved aside by mistake could then not be put back.)
//
// That holds for all programs of one host. Between hosts it holds as far as the shared
// directory carries flock (NFS and SMB clients carry it as a lock on the whole file, granted
// exclusive only on a file open for writing, hence the read-write open). A stale lock is only
// ever judged so on the host it names, so the programs racing for one are on one host anyway;
// between hosts only two takeovers the users said yes to at the same moment could meet.
class FileGuard {
 public:
  enum class State { Held, Gone, Unsupported, Failed };

  /// Opens the file at the resolved path and waits for the lock on it.
  explicit FileGuard(const std::string& resolved) : fd_(Open(resolved)) { state_ = Lock(); }
  ~FileGuard() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;

  State state() const { return state_; }
  /// Whether the resolved path still names the file that was opened; nothing when the
  /// look-up fails (counted as a Stat), so that nothing is replaced or removed on it and the
  /// failure is told, never taken for another program's lock.
  std::optional<bool> StillAt(const std::string& resolved) const {
    if (FileFaults::Inject(FileOp::Stat)) return std::nullopt;
    struct stat now {};
    if (::stat(resolved.c_str(), &now) != 0) {
      if (errno == ENOENT) return false;
      return std::nullopt;
    }
    return now.st_dev == file_.st_dev && now.st_ino == file_.st_ino;
  }

 private:
  // Counted as the file layer's opens are, so a fault sweep reaches this one too; read-write
  // where allowed, else read-only (enough on a local disk). Never waits, so a FIFO put under
  // the lock's name cannot hang the program (only a regular file is then kept).
  static int Open(const std::string& resolved) {
    if (FileFaults::Inject(FileOp::Open)) return -1;
    int fd = -1;
    for (const int access : {O_RDWR, O_RDONLY}) {
      do {
        fd = ::open(resolved.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR);
      if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) return fd;
    }
    return fd;
  }
  State Lock() {
    if (fd_ < 0) return errno == ENOENT ? State::Gone : State::Failed;
    if (::fstat(fd_, &file_) != 0) return State::Failed;
    if (!S_ISREG(file_.st_mode)) {
      errno = S_ISDIR(file_.st_mode) ? EISDIR : ENXIO;  // as the file layer's opens fail
      return State::Failed;
    }
    // Held by this program's kind for a handful of file calls; a lock held longer is another
    // tool's (a backup, a stopped process), and waiting for it would hang the start.
    for (int tries = 0; tries < kGuardTries; ++tries) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return State::Held;
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      ::usleep(kGuardPauseMicroseconds);
    }
    return Unsupported(errno) ? State::Unsupported : State::Failed;
  }
  static constexpr int kGuardTries = 500;
  static constexpr useconds_t kGuardPauseMicroseconds = 10000;  // 5 s in all
  static bool Unsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EBADF;
  }

  int fd_ = -1;
  struct stat file_ {};
  State state_ = State::Failed;
};

}  // namespace

// What SwapIfStill found and did.
enum class RegionLock::Swap {
  Done,       // the lock held the line expected and was replaced (or removed)
  Changed,    // it holds another line, or is another file, now: owner_ and shown_ say which
  Gone,       // no lock is there (errno ENOENT)
  Unguarded,  // the directory cannot lock a file, and a guard was required: nothing done
  Failed,     // errno kept
};

std::string FormatLockLine(const LockOwner& owner) {
  std::string line = owner.user + " " + owner.host + " " + owner.pid + " " + owner.start;
  if (!owner.boot.empty()) line += " " + owner.boot;
  return line + "\r\n";
}

LockOwner ParseLockLine(std::string_view bytes) {
  const std::string_view line = bytes.substr(0, bytes.find('\n'));
  std::string fields[5];
  size_t found = 0;
  size_t at = 0;
  while (found < 5) {
    at = line.find_first_not_of(" \r", at);
    if (at == std::string_view::npos) break;
    const size_t end = std::min(line.find_first_of(" \r", at), line.size());
    fields[found++] = std::string(line.substr(at, end - at));
    at = end;
  }
  for (size_t i = found; i < 4; ++i) fields[i] = "?";
  const std::string boot = found == 5 && IsBootId(fields[4]) ? fields[4] : std::string();
  LockOwner owner{fields[0], fields[1], fields[2],
                  fields[3], boot,      found >= 4 && IsDecimal(fields[2])};
  return owner;
}

LockOwner ThisProgram() {
  return LockOwner{LoginName(),    HostName(),   std::to_string(getpid()),
                   LocalTimeNow(), ThisBootId(), true};
}

RegionLock::~RegionLock() { Abandon(); }

// Whether another RegionLock of this process took the path over from this one.
bool RegionLock::TakenHere() const {
  const auto holder = HeldHere().find(path_);
  return holder != HeldHere().end() && holder->second != this;
}

void RegionLock::Abandon() {
  if (!Held()) return;
  if (!TakenHere()) HeldHere().erase(path_);
  path_.clear();
  line_.clear();
}

bool RegionLock::IsStale(const LockOwner& owner, const std::string& path) {
  if (!owner.complete || owner.host != HostName()) return false;
  // Another boot: another machine of the same name, or this one before a restart. Its process
  // ids say nothing here, so the user is asked rather than a live lock taken as stale.
  if (!owner.boot.empty() && owner.boot != ThisBootId()) return false;
  const long pid = std::strtol(owner.pid.c_str(), nullptr, 10);
  if (pid <= 0 || pid > INT_MAX) return false;  // no process id of this system: never judged
  if (pid == static_cast<long>(getpid())) return HeldHere().count(ResolvePath(path)) == 0;
  // EPERM: the process runs under another user, so it is alive.
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RegionLock::Hold(const std::string& path, const std::string& line) {
  path_ = ResolvePath(path);
  line_ = line;
  shown_.reset();
  HeldHere()[path_] = this;
}

// Reads the lock found at path into owner_ and shown_: InUse; Failed when it cannot be read
// (errno kept); nothing when it went in between.
std::optional<RegionLock::Result> RegionLock::Found(const std::string& path) {
  std::string bytes;
  if (!ReadLockFile(path, bytes)) {
    if (errno == ENOENT) return std::nullopt;
    return Result::Failed;
  }
  owner_ = ParseLockLine(bytes);
  shown_ = bytes;
  return Result::InUse;
}

// Makes line the lock at path when there is none: written beside it first, then renamed to
// the lock's name without replacing (EEXIST in any case of the name), so the lock is there
// with its whole line or not at all. Otherwise Found.
std::optional<RegionLock::Result> RegionLock::Create(const std::string& path,
                                                     const std::string& line) {
  // A lock that is there already is read without writing a file for nothing.
  if (FileExists(path)) return Found(path);
  const std::string beside = WriteBeside(path, line);
  if (beside.empty()) return Result::Failed;
  if (!RenameNoReplace(beside, path)) {
    UnlinkKeepingErrno(beside);
    if (errno != EEXIST) return Result::Failed;
    return Found(path);
  }
  Hold(path, line);
  return Result::Taken;
}

// Under a guard on the lock at path (see FileGuard), replaces it by line, or removes it when
// line is empty, only while it holds the bytes expected. Without a guard the same is done,
// less surely, when unguarded is allowed.
RegionLock::Swap RegionLock::SwapIfStill(const std::string& path, const std::string& expected,
                                         const std::string& line, Unguarded unguarded) {
  const std::string resolved = ResolvePath(path);
  FileGuard guard(resolved);
  switch (guard.state()) {
    case FileGuard::State::Held:
      break;
    case FileGuard::State::Gone:
      return Swap::Gone;
    case FileGuard::State::Failed:
      return Swap::Failed;
    case FileGuard::State::Unsupported:
      if (unguarded == Unguarded::Refused) return Swap::Unguarded;
      break;
  }
  std::string bytes;
  if (!ReadLockFile(resolved, bytes)) return errno == ENOENT ? Swap::Gone : Swap::Failed;
  // Replaced while this waited for the guard: the bytes just read are the new lock's.
  const std::optional<bool> same = guard.StillAt(resolved);
  if (!same) return Swap::Failed;
  if (!*same || bytes != expected) {
    owner_ = ParseLockLine(bytes);
    shown_ = bytes;
    return Swap::Changed;
  }
  if (line.empty()) return Unlink(resolved) ? Swap::Done : Swap::Failed;
  // Written as a new lock is, with a new lock's access: the stale one may be unreadable to the
  // lab's other users (made under a umask of 077 by an earlier version).
  const std::string beside = WriteBeside(resolved, line);
  if (beside.empty()) return Swap::Failed;
  if (!RenameReplacing(beside, resolved)) {
    UnlinkKeepingErrno(beside);
    return Swap::Failed;
  }
  if (SyncDirectory(resolved)) {
    Hold(resolved, line);
    return Swap::Done;
  }
  // Only the directory's flush failed when the line is in place: a lock this program does
  // not believe it holds must not stay.
  const int saved = errno;
  if (ReadLockFile(resolved, bytes) && bytes == line) Unlink(resolved);
  errno = saved;
  return Swap::Failed;
}

RegionLock::Result RegionLock::Take(const std::string& path) {
  const std::string line = FormatLockLine(ThisProgram());
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    const std::optional<Result> result = Create(path, line);
    if (!result) continue;  // it went as it was read
    if (*result != Result::InUse || !IsStale(owner_, path)) return *result;
    switch (SwapIfStill(path, *shown_, line, Unguarded::Refused)) {
      case Swap::Done:
        return Result::Taken;
      case Swap::Unguarded:
        return Result::InUse;  // the user decides, as for any lock in use
      case Swap::Failed:
        return Result::Failed;
      case Swap::Changed:
      case Swap::Gone:
        break;  // look again
    }
  }
  return Result::InUse;
}

RegionLock::Result RegionLock::TakeOver(const std::string& path) {
  const std::string line = FormatLockLine(ThisProgram());
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    // With no lock shown, or the one shown gone, nothing is replaced: only a new lock is made.
    const Swap swap = shown_ ? SwapIfStill(path, *shown_, line, Unguarded::Allowed) : Swap::Gone;
    if (swap == Swap::Done) return Result::Taken;
    if (swap == Swap::Changed) return Result::InUse;  // not the lock the user was shown
    if (swap != Swap::Gone) return Result::Failed;
    if (const std::optional<Result> result = Create(path, line)) return *result;
  }
  return Result::InUse;
}

RegionLock::Holding RegionLock::Check() {
  std::string bytes;
  if (!Held() || !ReadLockFile(path_, bytes)) return Holding::Unknown;
  if (bytes == line_ && !TakenHere()) return Holding::Ours;
  owner_ = ParseLockLine(bytes);
  return Holding::TakenOver;
}

bool RegionLock::Release() {
  if (!Held()) return true;
  // A lock that is no longer ours belongs to the program that took the region over.
  bool removed = TakenHere();
  if (!removed) {
    const Swap swap = SwapIfStill(path_, line_, std::string(), Unguarded::Allowed);
    removed = swap == Swap::Done || swap == Swap::Changed;
  }
  Abandon();
  return removed;
}
