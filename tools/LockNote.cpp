/*
 * Reports who holds a region's lock and whether that holder can still be running. CheckLock reads
 * the start of the lock file, ReadLockHolder splits its first line into fields, and DescribeLock
 * compares them with this host, its boot and its processes to word the note. The lock is only
 * read, not taken or removed.
 */
#include "tools/LockNote.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/BootId.h"
#include "platform/files/Path.h"
#include "platform/files/RawFile.h"
#include "tools/MessageText.h"

namespace {

// Ten digits are enough for the largest 32-bit pid, 2147483647; ProcessGone checks the range
// itself. A sign or an empty text fails.
bool IsDecimal(const std::string& text) {
  if (text.empty() || text.size() > 10) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string ThisHost() {
  // Zeroed and one byte longer than gethostname is told, so the name ends in a NUL even when it is
  // cut short.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  std::string host(name);
  // Blanks separate the lock's fields, so a host name in the lock cannot hold one; the name is
  // brought to that form before it is compared.
  for (char& c : host) {
    if (c == ' ') c = '_';
  }
  return host;
}

// True only when the process certainly does not exist (EPERM means it does, as another user's).
bool ProcessGone(const std::string& pid) {
  const long value = std::strtol(pid.c_str(), nullptr, 10);
  // kill takes 0 and negative numbers as process groups, and a value above INT_MAX would change in
  // the cast. None of these proves a process gone.
  if (value <= 0 || value > INT_MAX) return false;
  // Signal 0 sends nothing and just checks that the process exists.
  return ::kill(static_cast<pid_t>(value), 0) != 0 && errno == ESRCH;
}

}  // namespace

LockHolder ReadLockHolder(std::string_view bytes) {
  const std::size_t end = bytes.find('\n');
  std::string_view line = bytes.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string> fields;
  std::size_t start = 0;
  // An empty field ends the list, so "USER  HOST" with two blanks gives one field and leaves the
  // lock unparsed.
  while (fields.size() < 5 && start <= line.size()) {
    const std::size_t blank = line.find(' ', start);
    const std::string_view field = line.substr(
        start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    if (field.empty()) break;
    fields.emplace_back(field);
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  LockHolder holder;
  std::string* slots[] = {&holder.user, &holder.host, &holder.pid, &holder.start};
  for (std::size_t i = 0; i < fields.size() && i < 4; ++i) *slots[i] = fields[i];
  if (fields.size() == 5 && IsBootId(fields[4])) holder.boot = fields[4];
  // The fields end up on a terminal: a control byte in a damaged lock is shown as '?'.
  for (std::string* slot : slots) {
    for (char& c : *slot) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
  }
  holder.parsed = fields.size() >= 4 && IsDecimal(holder.pid);
  return holder;
}

std::string DescribeLock(const LockHolder& holder) {
  std::string text = "the region is held by " + Quoted(holder.user) + " on " + Quoted(holder.host) +
                     " (process " + holder.pid + ") since " + holder.start;
  // Comes first, because the checks below need a real host and a decimal pid.
  if (!holder.parsed)
    return text +
           "; its line is not the four fields of a lock, so it is never taken as left behind";
  if (holder.host != ThisHost()) return text;
  // Another boot: this host before a restart, or another machine of the same name. Its process
  // ids say nothing here, and the program asks before it takes such a lock.
  if (!holder.boot.empty() && holder.boot != ThisBootId()) {
    return text +
           "; it was taken on another boot of a host of this name (this one before a restart, or "
           "another machine so named): the program asks before taking it over";
  }
  // Reached also when the lock has no boot id; then the pid alone decides.
  if (ProcessGone(holder.pid)) {
    return text +
           "; that process no longer runs on this host: the lock was left behind by a program that "
           "ended";
  }
  return text;
}

std::string LockPath(const RegionFiles& region) {
  return ResolvePath(region.Directory() + "BONARIX.LCK");
}

void CheckLock(FileFindings& findings) {
  RawFile lock = RawFile::Open(findings.Path(), RawFile::Mode::Read);
  if (!lock.IsOpen()) {
    // No lock file means that nobody holds the region, so nothing is noted.
    if (errno == ENOENT) return;
    findings.Fault(0, std::string("cannot be read (") + std::strerror(errno) +
                          "): the program cannot take the region and shows \"Unable to lock "
                          "region\"");
    return;
  }
  // Only the first line matters.
  std::string bytes(4096, '\0');
  const long n = lock.Read(bytes.data(), bytes.size());
  // An empty file or a failed read gives no bytes, and the note then shows "?" for each field.
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  findings.Note(1, DescribeLock(ReadLockHolder(bytes)));
}
