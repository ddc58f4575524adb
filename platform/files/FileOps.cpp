#include "platform/files/FileOps.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/files/Descriptor.h"
#include "platform/files/FileFaults.h"
#include "platform/files/Path.h"

namespace {

#ifndef RENAME_NOREPLACE
constexpr unsigned kRenameNoReplace = 1;
#else
constexpr unsigned kRenameNoReplace = RENAME_NOREPLACE;
#endif

// Never waits: a FIFO under the name must not hang the flush (its fsync then fails, EINVAL).
// Counted as an Open.
int OpenForSync(const std::optional<std::string>& path, int flags) {
  if (!path || FileFaults::Inject(FileOp::Open)) return -1;
  int fd;
  do {
    fd = ::open(path->c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The fsync counted as a Flush, the close as a Close: a close that fails after the fsync
// leaves the flush in doubt, so it fails too.
bool SyncAndClose(int fd) {
  if (fd < 0) {
    return false;
  }
  if (FileFaults::Inject(FileOp::Flush) || ::fsync(fd) != 0) {
    CloseQuietly(fd);
    return false;
  }
  return CloseReported(fd);
}

// A name the renames may give: false when it is taken (EEXIST) or cannot be looked up (errno
// kept), for a name that cannot be seen may be a file that must not be replaced.
bool NameFree(const std::string& path) {
  const std::optional<bool> taken = NameTaken(path);
  if (taken && *taken) errno = EEXIST;
  return taken && !*taken;
}

// Where the file system cannot rename without replacing, a hard link under the new name
// followed by removing the old one gives the same guarantee: link never replaces.
bool LinkThenUnlink(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    return false;
  }
  if (::unlink(from.c_str()) != 0) {
    const int saved = errno;
    ::unlink(to.c_str());  // undo: the new name is our own link, so nothing is lost
    errno = saved;
    return false;
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  if (slash == 0) {
    return "/";
  }
  return path.substr(0, slash);
}

}  // namespace

bool RenameNoReplace(std::string_view from, std::string_view to) {
  if (FileFaults::Inject(FileOp::Rename)) {
    return false;
  }
  const std::optional<std::string> source = TryResolvePath(from);
  const std::optional<std::string> target = source ? TryResolvePath(to) : std::nullopt;
  // The resolution turns a name that exists in another case into that name, so this also
  // refuses to replace BASE.OLD when asked for base.old.
  if (!target || !NameFree(*target)) return false;
  if (::syscall(SYS_renameat2, AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(),
                kRenameNoReplace) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  return LinkThenUnlink(*source, *target);
}

bool LinkNoReplace(std::string_view from, std::string_view to) {
  if (FileFaults::Inject(FileOp::Rename)) {
    return false;
  }
  const std::optional<std::string> target = TryResolvePath(to);
  if (!target || !NameFree(*target)) return false;
  const std::optional<std::string> source = TryResolvePath(from);
  return source && ::link(source->c_str(), target->c_str()) == 0;
}

bool RenameReplacing(std::string_view from, std::string_view to) {
  if (FileFaults::Inject(FileOp::Rename)) {
    return false;
  }
  const std::optional<std::string> source = TryResolvePath(from);
  const std::optional<std::string> target = source ? TryResolvePath(to) : std::nullopt;
  return target && ::rename(source->c_str(), target->c_str()) == 0;
}

bool Unlink(std::string_view path) {
  if (FileFaults::Inject(FileOp::Unlink)) {
    return false;
  }
  const std::optional<std::string> resolved = TryResolvePath(path);
  return resolved && ::unlink(resolved->c_str()) == 0;
}

bool UnlinkEveryCase(std::string_view path) {
  const std::optional<std::string> resolved = TryResolvePath(path);
  if (!resolved) return false;
  const size_t slash = resolved->rfind('/');
  const std::string name = slash == std::string::npos ? *resolved : resolved->substr(slash + 1);
  const std::string prefix =
      slash == std::string::npos ? std::string() : resolved->substr(0, slash + 1);
  // A directory that is not there holds no spelling of the name; one that cannot be read may.
  const std::optional<std::vector<std::string>> entries =
      DirectoryNames(prefix.empty() ? "." : prefix);
  if (!entries) return NameIsMissing(errno);
  bool all = true;
  for (const std::string& entry : *entries) {
    if (!SameNameIgnoringCase(entry, name)) {
      continue;
    }
    // Each variant by its own name: Unlink would resolve every spelling to the first one.
    if (FileFaults::Inject(FileOp::Unlink) || ::unlink((prefix + entry).c_str()) != 0) {
      all = false;
    }
  }
  return all;
}

bool SyncFile(std::string_view path) {
  return SyncAndClose(OpenForSync(TryResolvePath(path), O_RDONLY));
}

bool SyncDirectory(std::string_view path) {
  std::optional<std::string> resolved = TryResolvePath(path);
  if (resolved) resolved = DirectoryOf(*resolved);
  return SyncAndClose(OpenForSync(resolved, O_RDONLY | O_DIRECTORY));
}

bool FileExists(std::string_view path) {
  const std::optional<std::string> resolved = TryResolvePath(path);
  const std::optional<bool> taken = resolved ? NameTaken(*resolved) : std::nullopt;
  return !taken || *taken;
}

std::uint64_t FileSizeAt(std::string_view path) {
  const std::optional<struct stat> status = StatusAt(path);
  if (!status || status->st_size <= 0) return 0;
  return static_cast<std::uint64_t>(status->st_size);
}
