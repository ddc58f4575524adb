#include "capture/PutInPlace.h"

#include "platform/files/FileOps.h"

bool PutInPlace(const WorkingCopyPlace& place) {
  // An unflushed copy could be empty or partial after a power cut; it must not replace the
  // real file.
  if (!SyncFile(place.work)) {
    return false;
  }
  // A missing backup is the normal case. Every spelling goes: a leftover base.old beside
  // BASE.OLD would otherwise take the backup's name and make the rename below fail.
  UnlinkEveryCase(place.previous);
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
