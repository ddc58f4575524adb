/*
 * Replaces a file through a temporary one beside it. The order matters: the contents are flushed
 * before the rename makes them visible, and the directory is flushed last so that the rename
 * itself reaches the disk.
 */
#include "platform/files/ReplaceWhole.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileFaults.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "platform/files/RawFile.h"

namespace {

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  RawFile file = RawFile::Open(path, RawFile::Mode::CreateTruncate);
  if (!file.IsOpen()) return false;
  const bool written = file.WriteAll(bytes.data(), bytes.size()) && file.Sync();
  // Close stands first so that it runs even after a failed write.
  return file.Close() && written;
}

// The layer's other renames never replace; this one must, in one step.
bool RenameOver(const std::string& from, const std::string& to) {
  if (FileFaults::Inject(FileOp::Rename)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool ReplaceWhole(std::string_view path, std::string_view bytes) {
  const std::string target(path);
  const std::string temp = ResolvePath(target + "." + std::to_string(::getpid()) + ".tmp");
  bool ok = WriteNewFile(temp, bytes);
  struct stat old {};
  // The mask keeps the permission bits and drops the file type: 0100644 gives 0644.
  if (ok && ::stat(target.c_str(), &old) == 0) ::chmod(temp.c_str(), old.st_mode & 07777);
  ok = ok && RenameOver(temp, target);
  if (!ok) {
    // Unlink may change errno, which must still tell the first failure.
    const int kept = errno;
    Unlink(temp);
    errno = kept;
    return false;
  }
  return SyncDirectory(target);
}
