#include "capture/KeptCopy.h"

#include <unistd.h>

#include <cerrno>

#include "capture/CopyCheck.h"
#include "capture/MoveAside.h"
#include "platform/files/FileOps.h"
#include "platform/files/RawFile.h"

namespace {

// A crashed program's temporary file under a name tried here is left as it is.
constexpr int kTemporaryNames = 100;

struct Temporary {
  std::string path;
  RawFile file;
};

// A new file beside path that no other program has, with access's mode and group when given
// (the lab's other users may read the copy as they read the database), or nothing.
std::optional<Temporary> CreateTemporary(const std::string& path,
                                         const std::optional<FileAccess>& access) {
  const std::string stem = path + ".new." + std::to_string(getpid());
  const RawFile::Mode mode = access ? RawFile::Mode::CreateNewPrivate : RawFile::Mode::CreateNew;
  for (int i = 0; i < kTemporaryNames; ++i) {
    std::string name = i == 0 ? stem : stem + "." + std::to_string(i);
    RawFile file = RawFile::Open(name, mode);
    if (file.IsOpen()) {
      Temporary made{std::move(name), std::move(file)};
      if (access && !made.file.TakeAccess(*access)) {
        Unlink(made.path);
        return std::nullopt;
      }
      return made;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<FileAccess> AccessOf(std::string_view path) {
  const RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  return file.IsOpen() ? file.Access() : std::nullopt;
}

bool WriteWhole(RawFile& file, const std::string& data, std::string_view lines) {
  const bool separate = !data.empty() && data.back() != '\n' && !lines.empty();
  return file.WriteAll(data.data(), data.size()) && (!separate || file.WriteAll("\r\n", 2)) &&
         file.WriteAll(lines.data(), lines.size()) && file.Sync() && file.Close();
}

void Discard(const std::string& temporary) {
  const int saved = errno;
  Unlink(temporary);
  errno = saved;
}

}  // namespace

std::optional<std::string> WriteKeptCopy(const std::string& workBasePath, std::string_view basePath,
                                         std::string_view lines, KeptAs kind) {
  std::string data;
  if (!ReadToEndOfData(basePath, data)) return std::nullopt;
  std::optional<Temporary> temporary = CreateTemporary(workBasePath, AccessOf(basePath));
  if (!temporary) return std::nullopt;
  if (!WriteWhole(temporary->file, data, lines)) {
    Discard(temporary->path);
    return std::nullopt;
  }
  const std::string suffix = kind == KeptAs::Dropped ? ".dropped" : "";
  for (int n = FirstFreeNumber({workBasePath}, 1); n > 0; n = FirstFreeNumber({workBasePath}, n + 1)) {
    const std::string kept = workBasePath + "." + std::to_string(n) + suffix;
    if (RenameNoReplace(temporary->path, kept)) {
      SyncDirectory(kept);
      return kept;
    }
    // Taken between the look and the rename: the next number.
    if (errno != EEXIST) break;
  }
  Discard(temporary->path);
  return std::nullopt;
}
