#include "platform/files/FileOps.h"

#include "platform/files/FileFaults.h"
#include "platform/files/Path.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

#ifndef RENAME_NOREPLACE
constexpr unsigned kRenameNoReplace = 1;
#else
constexpr unsigned kRenameNoReplace = RENAME_NOREPLACE;
#endif

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Never waits: a FIFO under the name must not hang the flush (its fsync then fails, EINVAL).
int OpenForSync(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool SyncAndClose(int fd) {
  if (fd < 0) {
    return false;
  }
  const bool synced = ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return synced;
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
  const std::string source = ResolvePath(from);
  const std::string target = ResolvePath(to);
  // ResolvePath turns a name that exists in another case into that name, so this also
  // refuses to replace BASE.OLD when asked for base.old.
  if (Exists(target)) {
    errno = EEXIST;
    return false;
  }
  if (::syscall(SYS_renameat2, AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(),
                kRenameNoReplace) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  return LinkThenUnlink(source, target);
}

bool LinkNoReplace(std::string_view from, std::string_view to) {
  if (FileFaults::Inject(FileOp::Rename)) {
    return false;
  }
  const std::string target = ResolvePath(to);
  if (Exists(target)) {
    errno = EEXIST;
    return false;
  }
  return ::link(ResolvePath(from).c_str(), target.c_str()) == 0;
}

bool RenameReplacing(std::string_view from, std::string_view to) {
  if (FileFaults::Inject(FileOp::Rename)) {
    return false;
  }
  return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

bool Unlink(std::string_view path) {
  if (FileFaults::Inject(FileOp::Unlink)) {
    return false;
  }
  return ::unlink(ResolvePath(path).c_str()) == 0;
}

bool UnlinkEveryCase(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  const size_t slash = resolved.rfind('/');
  const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  const std::string prefix = slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
  bool all = true;
  for (const std::string& entry : DirectoryNames(prefix.empty() ? "." : prefix)) {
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
  if (FileFaults::Inject(FileOp::Flush)) {
    return false;
  }
  return SyncAndClose(OpenForSync(ResolvePath(path), O_RDONLY));
}

bool SyncDirectory(std::string_view path) {
  if (FileFaults::Inject(FileOp::Flush)) {
    return false;
  }
  return SyncAndClose(OpenForSync(DirectoryOf(ResolvePath(path)), O_RDONLY | O_DIRECTORY));
}

bool FileExists(std::string_view path) {
  return Exists(ResolvePath(path));
}

std::uint64_t FileSizeAt(std::string_view path) {
  struct stat status {};
  if (::stat(ResolvePath(path).c_str(), &status) != 0 || status.st_size <= 0) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}
