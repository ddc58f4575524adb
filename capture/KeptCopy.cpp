#include "capture/KeptCopy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "capture/CopyToEndOfData.h"
#include "capture/MoveAside.h"
#include "platform/files/FileOps.h"
#include "platform/files/RawFile.h"

namespace {

// A crashed program's temporary file under a name tried here is left as it is.
constexpr int kTemporaryNames = 100;

void Discard(const std::string& temporary) {
  const int saved = errno;
  Unlink(temporary);
  errno = saved;
}

// Whether the file at path is empty or ends with a line feed; nothing when it cannot be read.
std::optional<bool> EndsWithLineFeed(const std::string& path) {
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  const std::optional<std::uint64_t> size = file.IsOpen() ? file.Size() : std::nullopt;
  if (!size) return std::nullopt;
  if (*size == 0) return true;
  char last = 0;
  if (file.ReadAt(static_cast<long long>(*size - 1), &last, 1) != 1) return std::nullopt;
  return last == '\n';
}

// Appends lines to the copy at path, after a CR LF when its data do not end with a line feed,
// and flushes it.
bool AppendLines(const std::string& path, std::string_view lines) {
  const std::optional<bool> endsWithLineFeed = EndsWithLineFeed(path);
  if (!endsWithLineFeed) return false;
  RawFile file = RawFile::Open(path, RawFile::Mode::AppendExisting);
  if (!file.IsOpen()) return false;
  const bool separate = !*endsWithLineFeed && !lines.empty();
  return (!separate || file.WriteAll("\r\n", 2)) && file.WriteAll(lines.data(), lines.size()) &&
         file.Sync() && file.Close();
}

// A copy of the database file's data with lines after them, in a new file beside path that
// no other program has (made with the database file's access: the lab's other users read it as
// they read the database); its name, or nothing.
std::optional<std::string> WriteTemporary(const std::string& path, std::string_view basePath,
                                          std::string_view lines) {
  const std::string stem = path + ".new." + std::to_string(getpid());
  for (int i = 0; i < kTemporaryNames; ++i) {
    const std::string name = i == 0 ? stem : stem + "." + std::to_string(i);
    if (CopyToEndOfData(basePath, name) != 0) {
      // Another program's file under the name is never touched; a half copy of our own goes.
      if (errno == EEXIST) continue;
      Discard(name);
      return std::nullopt;
    }
    if (!AppendLines(name, lines)) {
      Discard(name);
      return std::nullopt;
    }
    return name;
  }
  errno = EEXIST;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WriteKeptCopy(const std::string& workBasePath, std::string_view basePath,
                                         std::string_view lines, KeptAs kind) {
  const std::optional<std::string> temporary = WriteTemporary(workBasePath, basePath, lines);
  if (!temporary) return std::nullopt;
  const std::string suffix = kind == KeptAs::Dropped ? ".dropped" : "";
  for (int n = FirstFreeNumber({workBasePath}, 1); n > 0;
       n = FirstFreeNumber({workBasePath}, n + 1)) {
    const std::string kept = workBasePath + "." + std::to_string(n) + suffix;
    if (RenameNoReplace(*temporary, kept)) {
      SyncDirectory(kept);
      return kept;
    }
    // Taken between the look and the rename: the next number.
    if (errno != EEXIST) break;
  }
  Discard(*temporary);
  return std::nullopt;
}
