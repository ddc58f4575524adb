#include "platform/profile/ProfileStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "platform/files/FileFaults.h"
#include "platform/files/Path.h"
#include "platform/files/RawFile.h"
#include "platform/files/ReplaceWhole.h"
#include "platform/profile/ProfileText.h"

namespace {

enum class FileState { Missing, Read, Failed };

struct FileBytes {
  FileState state = FileState::Failed;
  std::string bytes;
};

// Through ReadWholeFile, so the read is bounded by the file's size and only a regular file is
// read: a FIFO or a device in the profile's place reads as a profile that cannot be read.
FileBytes ReadAll(std::string_view path) {
  FileBytes result;
  if (!ReadWholeFile(path, result.bytes)) {
    result.state = (errno == ENOENT) ? FileState::Missing : FileState::Failed;
    result.bytes.clear();
    return result;
  }
  result.state = FileState::Read;
  return result;
}

std::string Cut(std::string_view text, int32_t capacity) {
  if (capacity <= 1) return std::string();
  return std::string(text.substr(0, static_cast<size_t>(capacity) - 1));
}

// The file that the replacing rename must replace. A profile that is a symbolic link (a lab may
// keep it elsewhere and link it beside the program) is followed to the file it leads to, so
// that the link stays; a link to a missing file leads to where that file is to be made. A
// relative link is read from its own directory. Nothing when the links lead round in a circle
// or cannot be read, or a look-up fails for another reason than the name's absence: a link
// not seen would be replaced by a plain file. Each lstat and readlink is counted as a Stat.
std::optional<std::string> LinkTarget(std::string path) {
  constexpr int kMostLinks = 40;  // as the kernel follows them when it opens a path
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    struct stat st {};
    if (FileFaults::Inject(FileOp::Stat)) return std::nullopt;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    std::string target(std::max<size_t>(static_cast<size_t>(st.st_size), 255) + 1, '\0');
    if (FileFaults::Inject(FileOp::Stat)) return std::nullopt;
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) == target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(length));
    if (target.front() != '/') target = path.substr(0, path.rfind('/') + 1) + target;
    path = std::move(target);
  }
  errno = ELOOP;
  return std::nullopt;
}

bool ReplaceFile(const std::string& profile, const std::string& bytes) {
  const std::optional<std::string> linked = LinkTarget(profile);
  return linked && ReplaceWhole(*linked, bytes);
}

}  // namespace

ProfileStore::ProfileStore(std::string path) : path_(std::move(path)) {}

std::string ProfileStore::ReadText(std::string_view section, std::string_view key,
                                   std::string_view defaultValue, int32_t capacity) const {
  const std::optional<std::string> value = ProfileText(ReadAll(path_).bytes).Value(section, key);
  return Cut(value ? std::string_view(*value) : defaultValue, capacity);
}

std::string ProfileStore::ListKeys(std::string_view section, int32_t capacity) const {
  std::string list = ProfileText(ReadAll(path_).bytes).KeyList(section);
  if (capacity <= 0) return std::string();
  const size_t room = static_cast<size_t>(capacity);
  if (list.size() <= room) return list;
  if (room < 2) return std::string(room, '\0');
  list.resize(room - 2);
  return list + std::string(2, '\0');
}

int32_t ProfileStore::ReadInteger(std::string_view section, std::string_view key,
                                  int32_t defaultValue) const {
  const std::optional<std::string> value = ProfileText(ReadAll(path_).bytes).Value(section, key);
  if (!value || value->empty()) return defaultValue;
  return ProfileInteger(*value);
}

bool ProfileStore::WriteText(std::string_view section, std::string_view key,
                             std::string_view value) const {
  const std::string target = ResolvePath(path_);
  const FileBytes old = ReadAll(target);
  if (old.state == FileState::Failed) return false;
  ProfileText text(old.bytes);
  if (!text.SetValue(section, key, value)) return false;
  if (old.state == FileState::Read && text.Bytes() == old.bytes) return true;
  if (old.state == FileState::Read && ::access(target.c_str(), W_OK) != 0) return false;
  return ReplaceFile(target, text.Bytes());
}
