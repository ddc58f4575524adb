#include "capture/PutInPlace.h"

#include <cerrno>
#include <optional>

#include "platform/files/FileOps.h"
#include "platform/files/Path.h"

namespace {

// Whether the real file has the spelling asked; nothing when that cannot be looked up.
std::optional<bool> SameSpelling(const std::string& path) {
  const std::optional<std::string> real = TryResolvePath(path);
  if (!real) return std::nullopt;
  return real->compare(real->rfind('/') + 1, std::string::npos,
                       path.substr(path.find_last_of("/\\") + 1)) == 0;
}

// What link gives on a file system that has no hard links (a lab's shared folder may not).
bool NoHardLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK;
}

}  // namespace

bool PutInPlace(const WorkingCopyPlace& place) {
  // An unflushed copy could be empty or partial after a power cut; it must not replace the
  // real file.
  if (!SyncFile(place.work)) {
    return false;
  }
  // A missing backup is the normal case. Every spelling goes: a leftover base.old beside
  // BASE.OLD would otherwise take the backup's name and make the rename below fail.
  UnlinkEveryCase(place.previous);
  // The backup is a second name of the real file, and the copy then takes the real name in
  // one step: a crash between the two leaves the real file as it was, never no file at all.
  // A real file under another spelling is renamed instead, so that it takes the spelling asked.
  const std::optional<bool> sameSpelling = SameSpelling(place.current);
  if (!sameSpelling) return false;
  if (*sameSpelling) {
    if (LinkNoReplace(place.current, place.previous)) {
      if (!RenameReplacing(place.work, place.current)) return false;
      return SyncDirectory(place.current);
    }
    // A missing real file is reported below, and the copy still takes its name.
    if (errno != ENOENT && !NoHardLinks(errno)) return false;
  }
  // The backup by its rename, the copy after it.
  const bool movedAside = RenameNoReplace(place.current, place.previous);
  if (!RenameNoReplace(place.work, place.current)) {
    // Without this the real name would be left empty, and the next start could not open it.
    if (movedAside) {
      RenameNoReplace(place.previous, place.current);
    }
    return false;
  }
  const bool synced = SyncDirectory(place.current);
  return movedAside && synced;
}

void DeleteWorkingCopy(std::string& path) {
  if (!path.empty()) {
    Unlink(path);
    path.clear();
  }
}
