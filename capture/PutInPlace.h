#pragma once

#include <string>

/// One working copy and the two names of the real file it is to replace.
struct WorkingCopyPlace {
  std::string work;      // the working copy, e.g. the region's delme.dat
  std::string current;   // the real file, e.g. the region's BASE.DAT
  std::string previous;  // its backup, e.g. the region's BASE.OLD
};

/// Puts a working copy in place: flushes it to stable storage, deletes the old backup in
/// every spelling of its name (its failure ignored), gives the real file the backup's name as
/// a second name and renames the copy over the real name in one step (where the file system
/// has no hard links: renames the real file to the backup and the copy to the real file, each
/// rename never replacing a file), then flushes the directory. Returns true when every step
/// but the backup's deletion succeeded.
///
/// On failure the real file's name holds either its old bytes or exactly the copy's: a copy
/// that could not be flushed is not put in place, and when the copy cannot take the real
/// file's name after the real file became the backup, the backup is renamed back. A copy that
/// was not put in place stays under its working name.
bool PutInPlace(const WorkingCopyPlace& place);

/// Deletes the working copy at path unless path is empty (a missing or undeletable file is
/// not an error), then empties path.
void DeleteWorkingCopy(std::string& path);
