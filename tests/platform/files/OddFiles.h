#pragma once

// What a shared folder may hold in place of a plain file, and the process settings that decide
// a new file's access, for the tests of the file layer and of the layers that write through it.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

/// Sets the process's umask for the object's life.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

/// The permission bits of the file at path (not following a link); 0 when there is none.
inline unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
}

/// The group of the file at path (not following a link).
inline gid_t GroupOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_gid : static_cast<gid_t>(-1);
}

/// A group this process may give its files other than its own: any for root, else one of its
/// supplementary groups; nothing when it has none.
inline std::optional<gid_t> OtherGroup() {
  if (::geteuid() == 0) return static_cast<gid_t>(::getegid() == 4242 ? 4243 : 4242);
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
  if (count > 0 && ::getgroups(count, groups.data()) != count) return std::nullopt;
  for (const gid_t group : groups) {
    if (group != ::getegid()) return group;
  }
  return std::nullopt;
}

/// A FIFO made at path and held open at both ends by the test, so that an open of it by the code
/// under test never waits (a blocking open would wait for a partner) and a read that should
/// never have been made is left to the FileFaults seam to fail, rather than waiting for bytes.
class HeldFifo {
 public:
  explicit HeldFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0666) == 0)
      fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~HeldFifo() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;
  bool Made() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

/// What stands in a file's place in the tests of files that are not regular.
enum class OddKind { Fifo, LinkToDevZero, Directory };

/// The name of kind, for a test's trace.
inline const char* NameOf(OddKind kind) {
  switch (kind) {
    case OddKind::Fifo:
      return "a FIFO";
    case OddKind::LinkToDevZero:
      return "a link to /dev/zero";
    case OddKind::Directory:
      return "a directory";
  }
  return "?";
}

/// The errno an open of kind fails with.
inline int OpenErrorOf(OddKind kind) { return kind == OddKind::Directory ? EISDIR : ENXIO; }

/// Puts kind at path (a FIFO held as HeldFifo does, through fifo); false when it cannot be made.
inline bool PutOdd(OddKind kind, const std::string& path, std::optional<HeldFifo>& fifo) {
  switch (kind) {
    case OddKind::Fifo:
      fifo.emplace(path);
      return fifo->Made();
    case OddKind::LinkToDevZero:
      return ::symlink("/dev/zero", path.c_str()) == 0;
    case OddKind::Directory:
      return ::mkdir(path.c_str(), 0755) == 0;
  }
  return false;
}

/// Every kind, for the tables of cases.
inline constexpr OddKind kOddKinds[] = {OddKind::Fifo, OddKind::LinkToDevZero, OddKind::Directory};
