// OpenWorkingFiles, AskSaveChanges, CloseWorkingFiles and the close query CanClose of the
// capture form, with the region's lock and the recovery of entries an earlier run left behind.
#include "capture/TDlgClient.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "capture/AppendEntryLine.h"
#include "capture/CopyCheck.h"
#include "capture/CopyToEndOfData.h"
#include "capture/MoveAside.h"
#include "capture/PutInPlace.h"
#include "capture/UsedBagNumbers.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "platform/ui/MessageBox.h"

namespace {

std::string RegionInUseText(const std::string& region, const LockOwner& owner) {
  return "Region " + region + " is in use by " + owner.user + " on " + owner.host + " since " +
         owner.start +
         ".\nTwo programs on one region would give the same bag numbers twice.\n"
         "Take the region over only if that program is no longer running.\nTake it over?";
}

std::string RecoverText(const RecoveryCopy& copy) {
  return "An earlier run ended before its work was put in place.\n" +
         std::to_string(copy.entries) + " entries (bag numbers " +
         BagNumberList(copy.bagNumbers) + ") are kept in\n" + copy.path +
         "\nAdd them to this region's data now?";
}

std::string NotFollowingText(const std::string& path) {
  return "An earlier run ended before its work was put in place.\nIts entries are kept in\n" +
         path +
         "\nThe region's data has changed since, so they cannot be added here.\n"
         "Compare the copy with BASE.DAT (see the guide).";
}

}  // namespace

bool TDlgClient::OpenWorkingFiles() {
  EntrySaved = false;
  DiscardChanges = false;
  WorkingCopiesMade = false;
  Recovered.clear();
  WorkBasePath.clear();
  WorkBagPath.clear();
  const std::string directory = CurRegion.Directory();
  // Before any leftover copy is looked at: a second program would take the first's copies for
  // a crash's and move them away.
  RegionRefused = !TakeRegion(directory);
  if (RegionRefused) return false;
  WorkBasePath = directory + "delme.dat";
  WorkBagPath = directory + "delme.bag";
  // A copy left by a run that ended badly is moved aside first, never overwritten. One that
  // cannot be moved gets no copy and an empty path, so that the deletion of the copies at the
  // end leaves the file that still lies under that name where it is. Both copies are tried,
  // whatever became of the first.
  const MovedAside moved = MoveAside({WorkBasePath, WorkBagPath});
  if (!moved.cleared[0]) WorkBasePath.clear();
  if (!moved.cleared[1]) WorkBagPath.clear();
  const bool baseCopied =
      !WorkBasePath.empty() && CopyToEndOfData(RegionFilePath("base.dat"), WorkBasePath) == 0;
  const bool bagCopied =
      !WorkBagPath.empty() && CopyToEndOfData(RegionFilePath("bag.dat"), WorkBagPath) == 0;
  WorkingCopiesMade = baseCopied && bagCopied;
  if (!WorkingCopiesMade) {
    ReportCopiesFailed();
    return false;
  }
  return OfferRecovery();
}

void TDlgClient::ReportCopiesFailed() {
  AskUser("Unable to open files for region\n" + RegionText.GetText() + "\n",
          "Unable to open region files\n", MbStyle::IconInformation | MbStyle::Ok);
}

bool TDlgClient::TakeRegion(const std::string& directory) {
  const std::string path = directory + std::string(kRegionLockName);
  if (Lock.Held() && Lock.Path() == ResolvePath(path)) return true;
  // Only a directory whose copies are gone is left behind.
  if (Lock.Held()) ReleaseRegion();
  RegionLock::Result result = Lock.Take(path);
  while (result == RegionLock::Result::InUse) {
    if (AskUser(RegionInUseText(RegionText.GetText(), Lock.Owner()), "Region in use",
                MbStyle::IconExclamation | MbStyle::YesNo | MbStyle::DefButton2) !=
        MbResult::Yes) {
      return false;
    }
    result = Lock.TakeOver(path);
  }
  if (result == RegionLock::Result::Taken) return true;
  AskUser("Unable to lock region\n" + RegionText.GetText() + "\n" + path + "\n" +
              std::strerror(errno) + "\n",
          "Unable to lock region files\n", MbStyle::IconInformation | MbStyle::Ok);
  return false;
}

void TDlgClient::ReleaseRegion() {
  const std::string path = Lock.Path();
  if (Lock.Release()) return;
  AskUser("Unable to unlock region\n" + RegionText.GetText() + "\n" + path + "\n" +
              std::strerror(errno) + "\n",
          "Unable to unlock region files\n", MbStyle::IconInformation | MbStyle::Ok);
}

bool TDlgClient::OfferRecovery() {
  for (const std::string& path : FindRecoveryCopies(CurRegion.Directory())) {
    if (!RecoveryShown.insert(ResolvePath(path)).second) continue;
    RecoveryCopy copy;
    // An unreadable copy stays where it is for the next start.
    if (!ReadRecoveryCopy(path, RegionFilePath("BASE.DAT"), copy)) continue;
    if (!copy.follows) {
      AskUser(NotFollowingText(path), "Recover entries?", MbStyle::IconInformation | MbStyle::Ok);
      continue;
    }
    // Moved aside before anything was saved into it: nothing to give back.
    if (copy.entries == 0) continue;
    if (AskUser(RecoverText(copy), "Recover entries?", MbStyle::IconQuestion | MbStyle::YesNo) !=
        MbResult::Yes) {
      continue;
    }
    if (!AddBack(copy)) return false;
  }
  return true;
}

bool TDlgClient::AddBack(const RecoveryCopy& copy) {
  // The lines first: a copy marked done whose lines did not arrive would be lost from sight.
  if (!AppendEntryLine(WorkBasePath, copy.lines)) {
    WorkingCopiesMade = false;
    ReportCopiesFailed();
    return false;
  }
  EntrySaved = true;
  RaiseCountersPast(copy);
  // Unmarked, the copy no longer follows the region's data once this run is put in place, so
  // it is never added twice; marked, it is not even looked at.
  if (MarkRecovered(copy.path)) Recovered.push_back(copy.path);
  return true;
}

void TDlgClient::RaiseCountersPast(const RecoveryCopy& copy) {
  std::optional<UsedBagNumbers> used = UsedBagNumbers::ForBagFile(WorkBagPath, NameWidth);
  if (!used) return;
  size_t at = 0;
  while (at < copy.lines.size()) {
    const size_t end = copy.lines.find('\n', at);
    used->NoteLine(std::string_view(copy.lines).substr(at, end + 1 - at));
    at = end + 1;
  }
  // A counter that cannot be raised here is met again, and told, when its site becomes
  // current: the numbers in use are read from the working copy that now holds these entries.
  for (const SiteKey& site : used->Sites()) {
    const std::int32_t highest = used->Highest(site.code);
    if (highest > 0) RaiseBagNumber(WorkBagPath, NameWidth, site.number, site.code, highest + 1);
  }
}

bool TDlgClient::AskSaveChanges() {
  if (!EntrySaved) return true;
  switch (AskUser("Save changes to the data base?", "Save changes?",
                  MbStyle::IconQuestion | MbStyle::YesNoCancel)) {
    case MbResult::Yes:
      DiscardChanges = false;
      return true;
    case MbResult::No:
      DiscardChanges = true;
      return true;
    default:
      return false;
  }
}

bool TDlgClient::KeepCopiesAside() {
  const MovedAside moved = MoveAside({WorkBasePath, WorkBagPath});
  if (!moved.AllCleared()) {
    FatalError("Had trouble closing database or bag files");
    return false;
  }
  const std::string kept = (FileExists(WorkBasePath + "." + std::to_string(moved.number))
                                ? WorkBasePath
                                : WorkBagPath) +
                           "." + std::to_string(moved.number);
  WorkBasePath.clear();
  WorkBagPath.clear();
  ReleaseRegion();
  AskUser("The working copies no longer match the region's files.\nNothing was replaced. This "
          "run's entries are kept in\n" +
              kept,
          "Work not put in place", MbStyle::IconExclamation | MbStyle::Ok);
  return true;
}

bool TDlgClient::StillHoldsRegion() {
  switch (Lock.Check()) {
    case RegionLock::Holding::Ours:
      return true;
    case RegionLock::Holding::TakenOver: {
      // The copies under the working names are now the other program's: an entry appended to
      // them would take a bag number that program gives too.
      const LockOwner& owner = Lock.Owner();
      ReportError("Region " + RegionText.GetText() + " was taken over by " + owner.user + " on " +
                  owner.host + " since " + owner.start + ".\nData not saved");
      return false;
    }
    case RegionLock::Holding::Unknown:
      break;
  }
  ReportError("The lock of region " + RegionText.GetText() + " cannot be read:\n" + Lock.Path() +
              "\nData not saved");
  return false;
}

bool TDlgClient::CloseWorkingFiles() {
  // Copies this program does not hold are another program's, whatever their names.
  if (!Lock.Held()) return true;
  const RegionLock::Holding holding = Lock.Check();
  if (holding == RegionLock::Holding::TakenOver) {
    const LockOwner& owner = Lock.Owner();
    AskUser("Region " + RegionText.GetText() + " was taken over by " + owner.user + " on " +
                owner.host + " since " + owner.start +
                ".\nNothing was put in place or deleted: that program offers this run's "
                "entries back.",
            "Region in use", MbStyle::IconExclamation | MbStyle::Ok);
    Lock.Release();
    WorkBasePath.clear();
    WorkBagPath.clear();
    return true;
  }
  // Unsure that the copies are still this program's (the lock cannot be read): they stay, with
  // the lock, for the next start to move aside and offer back.
  const bool unsure = holding == RegionLock::Holding::Unknown;
  if (Cancelled || DiscardChanges || !EntrySaved) {
    if (unsure) {
      Lock.Abandon();
      WorkBasePath.clear();
      WorkBagPath.clear();
      return true;
    }
    DeleteWorkingCopy(WorkBasePath);
    DeleteWorkingCopy(WorkBagPath);
    // Entries taken back in this run now live only in the copy just deleted: their recovery
    // copy is offered again at the next start.
    for (const std::string& path : Recovered) RenameNoReplace(path + ".done", path);
    Recovered.clear();
    ReleaseRegion();
    return true;
  }
  if (unsure) {
    FatalError("Had trouble closing database or bag files");
    return false;
  }
  // Both checked before either replaces anything: a pair is put in place whole or not at all.
  const CopyMatch base = WorkBasePath.empty()
                             ? CopyMatch::Matches
                             : DatabaseCopyExtends(WorkBasePath, RegionFilePath("BASE.DAT"));
  const CopyMatch bag = WorkBagPath.empty()
                            ? CopyMatch::Matches
                            : BagCopyOnlyAdvances(WorkBagPath, RegionFilePath("BAG.DAT"), NameWidth);
  if (base == CopyMatch::Unreadable || bag == CopyMatch::Unreadable) {
    FatalError("Had trouble closing database or bag files");
    return false;
  }
  if (base == CopyMatch::Differs || bag == CopyMatch::Differs) return KeepCopiesAside();
  // Each copy is tried even when the other failed; a copy that was not put in place stays
  // under its working name.
  bool placed = true;
  if (!WorkBasePath.empty()) {
    placed = PutInPlace({WorkBasePath, RegionFilePath("BASE.DAT"), RegionFilePath("BASE.OLD")}) &&
             placed;
  }
  if (!WorkBagPath.empty()) {
    placed = PutInPlace({WorkBagPath, RegionFilePath("BAG.DAT"), RegionFilePath("BAG.OLD")}) &&
             placed;
  }
  if (!placed) {
    FatalError("Had trouble closing database or bag files");
    return false;
  }
  ReleaseRegion();
  WriteSettings();
  return true;
}

bool TDlgClient::CanClose() {
  if (!TDialog::CanClose()) return false;
  if (Cancelled || DiscardChanges) return true;
  return AskSaveChanges() && CloseWorkingFiles();
}
