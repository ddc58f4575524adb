#include "capture/RegionLock.h"

#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "platform/files/RawFile.h"

#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

// A lock line is one short line; anything longer is not ours to read.
constexpr size_t kLockReadSize = 4096;
// Take's attempts when a stale lock vanishes or is taken between a look and a create.
constexpr int kTakeAttempts = 3;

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

}  // namespace

std::string FormatLockLine(const LockOwner& owner) {
  return owner.user + " " + owner.host + " " + owner.pid + " " + owner.start + "\r\n";
}

LockOwner ParseLockLine(std::string_view bytes) {
  const std::string_view line = bytes.substr(0, bytes.find('\n'));
  std::string fields[4];
  size_t found = 0;
  size_t at = 0;
  while (found < 4) {
    at = line.find_first_not_of(" \r", at);
    if (at == std::string_view::npos) break;
    const size_t end = std::min(line.find_first_of(" \r", at), line.size());
    fields[found++] = std::string(line.substr(at, end - at));
    at = end;
  }
  for (size_t i = found; i < 4; ++i) fields[i] = "?";
  LockOwner owner{fields[0], fields[1], fields[2], fields[3], found == 4 && IsDecimal(fields[2])};
  return owner;
}

LockOwner ThisProgram() {
  return LockOwner{LoginName(), HostName(), std::to_string(getpid()), LocalTimeNow(), true};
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
  const long pid = std::strtol(owner.pid.c_str(), nullptr, 10);
  if (pid <= 0) return false;
  if (pid == static_cast<long>(getpid())) return HeldHere().count(ResolvePath(path)) == 0;
  // EPERM: the process runs under another user, so it is alive.
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

RegionLock::Result RegionLock::Create(const std::string& path) {
  RawFile file = RawFile::Open(path, RawFile::Mode::CreateNew);
  if (!file.IsOpen()) {
    if (errno != EEXIST) return Result::Failed;
    std::string bytes;
    if (!ReadLockFile(path, bytes)) return Result::Failed;
    owner_ = ParseLockLine(bytes);
    return Result::InUse;
  }
  const std::string line = FormatLockLine(ThisProgram());
  if (!file.WriteAll(line.data(), line.size()) || !file.Close()) {
    // A lock whose line may be missing is no lock: the half-made file goes.
    const int saved = errno;
    Unlink(path);
    errno = saved;
    return Result::Failed;
  }
  path_ = ResolvePath(path);
  line_ = line;
  HeldHere()[path_] = this;
  return Result::Taken;
}

RegionLock::Result RegionLock::Take(const std::string& path) {
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    const Result result = Create(path);
    if (result == Result::Failed && errno == ENOENT) continue;  // removed as we read it
    if (result != Result::InUse) return result;
    if (!IsStale(owner_, path)) return result;
    if (!Unlink(path) && errno != ENOENT) return Result::Failed;
  }
  return Result::InUse;
}

RegionLock::Result RegionLock::TakeOver(const std::string& path) {
  if (!Unlink(path) && errno != ENOENT) return Result::Failed;
  return Create(path);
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
  std::string bytes;
  bool removed = false;
  if (ReadLockFile(path_, bytes)) {
    // A lock that is no longer ours belongs to the program that took the region over.
    removed = bytes != line_ || TakenHere() || Unlink(path_);
  }
  Abandon();
  return removed;
}
