#include "platform/files/ReplaceWhole.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "platform/files/Descriptor.h"
#include "platform/files/FileFaults.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "platform/files/RawFile.h"

namespace {

// Names already taken beside the target (a crashed run's, another program's, or planted) are
// passed over; past this many something is wrong, and the replacement fails (EEXIST).
constexpr int kNameAttempts = 100;

// Into access, the access of the regular file at target (through a link), which its
// replacement takes on; left empty when no file is there. False when something else is there
// (EISDIR for a directory, ENXIO for a FIFO, device or socket): never replaced, as it is never
// read. False too when the look-up fails (errno kept): a file there unseen would lose its mode and
// group.
bool AccessAt(const std::string& target, std::optional<FileAccess>& access) {
  const std::optional<struct stat> info = StatusAt(target);
  if (!info) return NameIsMissing(errno);
  if (!S_ISREG(info->st_mode)) {
    errno = S_ISDIR(info->st_mode) ? EISDIR : ENXIO;
    return false;
  }
  access = FileAccess{info->st_mode & 07777, static_cast<unsigned>(info->st_gid)};
  return true;
}

// The name of attempt n: first <target>.<pid>.tmp, which tells whose it was if a crash leaves it,
// then a random part, so that nobody can hold every name we would try.
std::string TemporaryName(const std::string& target, int attempt) {
  const std::string stem = target + "." + std::to_string(::getpid());
  if (attempt == 0) return stem + ".tmp";
  thread_local std::mt19937_64 random{std::random_device{}()};
  char part[17];
  std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(random()));
  return stem + "." + part + ".tmp";
}

// A temporary file beside target, made new under a free name (a file or link already there is
// never opened, so never written through) and given the access of the file it is to replace
// before any byte goes in. temp is its name; nothing on failure (errno kept), and nothing left.
std::optional<RawFile> CreateTemporary(const std::string& target,
                                       const std::optional<FileAccess>& access, std::string& temp) {
  const RawFile::Mode mode = access ? RawFile::Mode::CreateNewPrivate : RawFile::Mode::CreateNew;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp = TemporaryName(target, attempt);
    RawFile file = RawFile::Open(temp, mode);
    if (!file.IsOpen() && errno == EEXIST) continue;
    if (!file.IsOpen()) return std::nullopt;
    if (!access || file.TakeAccess(*access)) return file;
    const int kept = errno;
    Unlink(temp);
    errno = kept;
    return std::nullopt;
  }
  errno = EEXIST;
  return std::nullopt;
}

bool WriteAndClose(RawFile& file, std::string_view bytes) {
  const bool written = file.WriteAll(bytes.data(), bytes.size()) && file.Sync();
  return file.Close() && written;
}

// The layer's other renames never replace; this one must, in one step.
bool RenameOver(const std::string& from, const std::string& to) {
  if (FileFaults::Inject(FileOp::Rename)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

bool ReplaceWhole(std::string_view path, std::string_view bytes) {
  // Resolved here, so the rename replaces the file under the spelling it has, never beside it.
  const std::optional<std::string> resolved = TryResolvePath(path);
  if (!resolved) return false;
  const std::string& target = *resolved;
  std::optional<FileAccess> access;
  if (!AccessAt(target, access)) return false;
  std::string temp;
  std::optional<RawFile> file = CreateTemporary(target, access, temp);
  if (!file) return false;
  if (!WriteAndClose(*file, bytes) || !RenameOver(temp, target)) {
    const int kept = errno;
    Unlink(temp);
    errno = kept;
    return false;
  }
  return SyncDirectory(target);
}
