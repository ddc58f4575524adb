#include "capture/CaptureWorkflow.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "capture/AppendEntryLine.h"
#include "capture/BagGiveBack.h"
#include "capture/CopyCheck.h"
#include "capture/CopyToEndOfData.h"
#include "capture/EntryIndex.h"
#include "capture/EntryRewrite.h"
#include "capture/KeptCopy.h"
#include "capture/MoveAside.h"
#include "capture/PutInPlace.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "refdata/EntryLine.h"
#include "refdata/FileMessages.h"
#include "refdata/TextUtils.h"

namespace {

using Icon = WorkflowUser::Icon;
using Buttons = WorkflowUser::Buttons;
using Answer = WorkflowUser::Answer;

/// A site's code as a message names it, without the blanks around it.
std::string SiteCodeText(std::string_view code) {
  while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return std::string(code);
}

std::string ConfirmationText(long bagNumber) {
  char text[80];
  std::snprintf(text, sizeof text, "Save data for bag number:\n%5ld\nClick OK to save data",
                bagNumber);
  return text;
}

/// The counter the working bag copy holds for site (found by its number and code; 0 when no
/// line is the site's); nothing when the copy cannot be opened or read.
std::optional<std::int32_t> CounterInWorkingCopy(std::int32_t siteNumber, std::string_view siteCode,
                                                 const std::string& workBagPath,
                                                 std::int32_t nameWidth) {
  BagFileUpdate lookup;
  if (!lookup.Open(workBagPath, nameWidth)) return std::nullopt;
  // Nothing is written: the file closes with the lookup, whose close cannot lose anything.
  const BagFileUpdate::Result found = lookup.Prepare(siteNumber, siteCode, 1);
  if (found == BagFileUpdate::Result::WriteFailed) return std::nullopt;
  return lookup.OldBagNumber();
}

// A rewrite that changes nothing before the bag number's columns: a line too short to have
// them ("1      OTPT Otter Point 1998") would otherwise have its name's digits replaced.
bool SameBeforeBagColumns(const std::string& line, const char* was, std::int32_t nameWidth) {
  const std::size_t columns = static_cast<std::size_t>(Bag::kNameColumn + nameWidth);
  return line.compare(0, columns, std::string(was).substr(0, columns)) == 0;
}

std::string RegionNotOpenText(const std::string& region) {
  return "Region " + region + " is not open\nData not saved";
}

std::string CopyReplacedText(const std::string& path) {
  return "The working copy\n" + path + "\nwas replaced by another program.\nData not saved";
}

// The partner bag copy of a database recovery copy (delme.dat.N: delme.bag.N).
std::string BagCopyOf(const std::string& directory, const std::string& recoveryPath) {
  return directory + "delme.bag" + recoveryPath.substr(recoveryPath.rfind('.'));
}

std::string RegionInUseText(const std::string& region, const LockOwner& owner) {
  return "Region " + region + " is in use by " + owner.user + " on " + owner.host + " since " +
         owner.start +
         ".\nTwo programs on one region would give the same bag numbers twice.\n"
         "Take the region over only if that program is no longer running.\nTake it over?";
}

std::string TakenOverText(const std::string& region, const LockOwner& owner) {
  return "Region " + region + " was taken over by " + owner.user + " on " + owner.host +
         " since " + owner.start + ".\n";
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

constexpr const char* kClosingTrouble = "Had trouble closing database or bag files";

// Whether the file under path is still the copy made: another file or none is Differs, and a
// look-up that fails says nothing of another program, so it is Unreadable.
CopyMatch SameCopy(const std::string& path, const std::optional<FileId>& made) {
  const std::optional<FileId> now = FileIdAt(path);
  if (!now && errno != ENOENT && errno != ENOTDIR) return CopyMatch::Unreadable;
  return now == made ? CopyMatch::Matches : CopyMatch::Differs;
}

}  // namespace

CaptureWorkflow::CaptureWorkflow(WorkflowUser& user, std::string profilePath,
                                 std::int32_t nameWidth)
    : user_(user), profilePath_(std::move(profilePath)), nameWidth_(nameWidth) {}

std::string CaptureWorkflow::RegionName() const { return SkipBlanks(region_.Name().c_str()); }

bool CaptureWorkflow::ApplyRegion(const char* line) {
  if (line == nullptr || *line == '\0') return false;
  region_.Parse(line, nameWidth_);
  site_.Parse("", nameWidth_);
  return true;
}

void CaptureWorkflow::ApplySite(const char* line) {
  site_.Parse(line, nameWidth_);
  selection_.SiteNo = site_.Number();
  CheckBagNumbersInUse();
  space_.Parse("", nameWidth_);
}

void CaptureWorkflow::ApplySpace(const char* line) {
  space_.Parse(line, nameWidth_);
  selection_.SpaceNo = space_.Number();
}

std::string CaptureWorkflow::RegionFilePath(std::string_view name) const {
  std::string path = region_.Directory();
  path += region_.Code();
  path.append(name.data(), name.size());
  return path;
}

void CaptureWorkflow::EndFatally() {
  discardChanges_ = true;
  cancelled_ = true;
  endedFatally_ = true;
}

void CaptureWorkflow::EndWith(std::string_view message) {
  user_.FatalError(message);
  EndFatally();
}

void CaptureWorkflow::Tell(std::string_view text, std::string_view caption, Icon icon) {
  user_.Ask(text, caption, icon, Buttons::Ok);
}

void CaptureWorkflow::SetSiteBagNumber(std::int32_t bagNumber) {
  // The line is what a change of site gives back and the chooser finds again: it must carry
  // the number the site has reached, not the one it was read with.
  site_.SetBagNumber(bagNumber);
  std::string line = site_.Line();
  site_.WriteBagNumber(line.data());
  // A line whose number is not where its columns are (which no save can advance) would have
  // other digits overwritten, its code or its number: it stays as read.
  Bag written;
  written.Parse(line.c_str(), nameWidth_);
  if (written.Number() != site_.Number() || std::strcmp(written.Code(), site_.Code()) != 0 ||
      written.BagNumber() != bagNumber || !SameBeforeBagColumns(line, site_.Line(), nameWidth_)) {
    return;
  }
  site_ = written;
}

// ---- Working copies ----

bool CaptureWorkflow::OpenWorkingFiles() {
  entrySaved_ = false;
  discardChanges_ = false;
  workingCopiesMade_ = false;
  recovered_.clear();
  workBasePath_.clear();
  workBagPath_.clear();
  const std::string directory = region_.Directory();
  // Before any leftover copy is looked at: a second program would take the first's copies for
  // a crash's and move them away.
  regionRefused_ = !TakeRegion(directory);
  if (regionRefused_) return false;
  workBasePath_ = directory + "delme.dat";
  workBagPath_ = directory + "delme.bag";
  // A copy left by a run that ended badly is moved aside first, never overwritten. One that
  // cannot be moved gets no copy and an empty path, so that the deletion of the copies at the
  // end leaves the file that still lies under that name where it is. Both copies are tried,
  // whatever became of the first.
  const MovedAside moved = MoveAside({workBasePath_, workBagPath_});
  if (!moved.cleared[0]) workBasePath_.clear();
  if (!moved.cleared[1]) workBagPath_.clear();
  const bool baseCopied =
      !workBasePath_.empty() && CopyToEndOfData(RegionFilePath("base.dat"), workBasePath_) == 0;
  const bool bagCopied =
      !workBagPath_.empty() && CopyToEndOfData(RegionFilePath("bag.dat"), workBagPath_) == 0;
  workingCopiesMade_ = baseCopied && bagCopied && RecordCopies();
  if (!workingCopiesMade_) {
    ReportCopiesFailed();
    return false;
  }
  return OfferRecovery();
}

bool CaptureWorkflow::RecordCopies() {
  counters_.clear();
  labelled_.clear();
  baseCopyId_ = Hold(heldBase_, workBasePath_);
  bagCopyId_ = Hold(heldBag_, workBagPath_);
  const std::optional<DataPrint> base = PrintOfFile(workBasePath_);
  if (!base || !baseCopyId_ || !bagCopyId_) return false;
  run_.Start(*base);
  return true;
}

std::optional<FileId> CaptureWorkflow::Hold(std::optional<RawFile>& held,
                                            const std::string& path) {
  held.reset();
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  if (!file.IsOpen()) return std::nullopt;
  held.emplace(std::move(file));
  return held->Identity();
}

// A copy that vanished is not another program's: the write that follows finds it missing and
// says so.
bool CaptureWorkflow::CopiesAreOurs() const {
  const std::optional<FileId> base = FileIdAt(workBasePath_);
  const std::optional<FileId> bag = FileIdAt(workBagPath_);
  return (!base || base == baseCopyId_) && (!bag || bag == bagCopyId_);
}

void CaptureWorkflow::ReportCopiesFailed() {
  Tell("Unable to open files for region\n" + RegionName() + "\n", "Unable to open region files\n",
       Icon::Information);
}

bool CaptureWorkflow::TakeRegion(const std::string& directory) {
  const std::string path = directory + std::string(kRegionLockName);
  if (lock_.Held() && lock_.Path() == ResolvePath(path)) return true;
  // Only a directory whose copies are gone is left behind.
  if (lock_.Held()) ReleaseRegion();
  RegionLock::Result result = lock_.Take(path);
  while (result == RegionLock::Result::InUse) {
    if (user_.Ask(RegionInUseText(RegionName(), lock_.Owner()), "Region in use", Icon::Exclamation,
                  Buttons::YesNoDefaultNo) != Answer::Yes) {
      return false;
    }
    result = lock_.TakeOver(path);
  }
  if (result == RegionLock::Result::Taken) return true;
  Tell("Unable to lock region\n" + RegionName() + "\n" + path + "\n" + std::strerror(errno) + "\n",
       "Unable to lock region files\n", Icon::Information);
  return false;
}

void CaptureWorkflow::ReleaseRegion() {
  const std::string path = lock_.Path();
  if (lock_.Release()) return;
  Tell("Unable to unlock region\n" + RegionName() + "\n" + path + "\n" + std::strerror(errno) +
           "\n",
       "Unable to unlock region files\n", Icon::Information);
}

bool CaptureWorkflow::OfferRecovery() {
  // A directory that cannot be read now keeps its copies for the next start; their numbers
  // stay in use all the same (NoteCopiesInUse reads it again, or no entry is taken).
  const std::optional<std::vector<std::string>> copies = FindRecoveryCopies(region_.Directory());
  if (!copies) return true;
  for (const std::string& path : *copies) {
    if (!recoveryShown_.insert(ResolvePath(path)).second) continue;
    RecoveryCopy copy;
    // An unreadable copy stays where it is for the next start.
    if (!ReadRecoveryCopy(path, RegionFilePath("BASE.DAT"), copy)) continue;
    if (!copy.follows) {
      Tell(NotFollowingText(path), "Recover entries?", Icon::Information);
      continue;
    }
    // Moved aside before anything was saved into it: nothing to give back or keep.
    if (copy.holdsNothingMore) {
      RemoveEmptyCopy(path);
      continue;
    }
    if (copy.entries == 0) continue;
    // Lines this run holds already came from another copy of the same run (a start that ended
    // between adding them back and marking their copy): they are never added twice.
    KeepLines(copy, [this](std::string_view line) { return !run_.Holds(line); });
    if (copy.entries == 0) {
      if (MarkRecovered(copy.path)) recovered_.push_back(copy.path);
      continue;
    }
    if (user_.Ask(RecoverText(copy), "Recover entries?", Icon::Question, Buttons::YesNo) !=
        Answer::Yes) {
      continue;
    }
    // The region may have been taken over while the question was open.
    if (!StillHoldsRegion()) return false;
    if (!AddBack(copy)) return false;
  }
  return true;
}

bool CaptureWorkflow::AddBack(const RecoveryCopy& copy) {
  // The lines first: a copy marked done whose lines did not arrive would be lost from sight.
  if (!AppendEntryLine(workBasePath_, run_.AppendText(copy.lines), baseCopyId_)) {
    workingCopiesMade_ = false;
    ReportCopiesFailed();
    return false;
  }
  run_.Added(copy.lines, copy.path);
  entrySaved_ = true;
  RaiseCountersPast(copy);
  // Unmarked, the copy no longer follows the region's data once this run is put in place, so
  // it is never added twice; marked, it is not even looked at.
  if (MarkRecovered(copy.path)) recovered_.push_back(copy.path);
  return true;
}

void CaptureWorkflow::RemoveEmptyCopy(const std::string& path) {
  if (!Unlink(path)) return;
  Unlink(BagCopyOf(region_.Directory(), path));  // there may be none
}

void CaptureWorkflow::NoteCounter(std::int32_t siteNumber, std::string_view siteCode,
                                  std::int32_t counter) {
  counters_[{siteNumber, std::string(siteCode)}] = counter;
}

void CaptureWorkflow::RaiseCountersPast(const RecoveryCopy& copy) {
  std::optional<UsedBagNumbers> used = UsedBagNumbers::ForBagFile(workBagPath_, nameWidth_);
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
    if (highest <= 0) continue;
    const BagRaise raise =
        RaiseBagNumber(workBagPath_, nameWidth_, site.number, site.code, highest + 1);
    if (raise.result == BagFileUpdate::Result::Done)
      NoteCounter(site.number, site.code, raise.bagNumber);
  }
}

bool CaptureWorkflow::LoadBagNumbersInUse() {
  bagNumbersInUse_.reset();
  if (!workingCopiesMade_) return false;
  std::optional<UsedBagNumbers> used = UsedBagNumbers::ForBagFile(workBagPath_, nameWidth_);
  if (!used || !used->NoteDatabase(workBasePath_) || !NoteCopiesInUse(*used)) {
    // Without them a used number could be offered again: no entry is taken.
    workingCopiesMade_ = false;
    ReportCopiesFailed();
    return false;
  }
  bagNumbersInUse_ = std::move(used);
  return true;
}

bool CaptureWorkflow::NoteCopiesInUse(UsedBagNumbers& used) const {
  // Each bag in a copy kept aside carries its number, whether or not the copy is ever taken
  // back: a number given again would be on two bags.
  const std::string& directory = region_.Directory();
  for (const auto& paths : {FindRecoveryCopies(directory), FindDroppedCopies(directory)}) {
    if (!paths) return false;
    for (const std::string& path : *paths) {
      if (!used.NoteDatabase(path)) return false;
    }
  }
  return true;
}

bool CaptureWorkflow::AskSaveChanges() {
  if (!entrySaved_) return true;
  switch (user_.Ask("Save changes to the data base?", "Save changes?", Icon::Question,
                    Buttons::YesNoCancel)) {
    case Answer::Yes:
      discardChanges_ = false;
      return true;
    case Answer::No:
      discardChanges_ = true;
      return true;
    default:
      return false;
  }
}

bool CaptureWorkflow::KeepCopiesAside(DatabaseCopy databaseCopy) {
  const MovedAside moved = MoveAside({workBasePath_, workBagPath_});
  if (!moved.AllCleared()) {
    EndWith(kClosingTrouble);
    return false;
  }
  std::string kept = (FileExists(workBasePath_ + "." + std::to_string(moved.number))
                          ? workBasePath_
                          : workBagPath_) +
                     "." + std::to_string(moved.number);
  // A database copy that no longer holds this run's lines (made again, cut, edited, or no
  // longer following the region's data) is no place to keep them: they are written anew, after
  // the region's data as it is now, where the next start offers them back.
  if (databaseCopy == DatabaseCopy::Lost && run_.Count() > 0) {
    if (const std::optional<std::string> written = WriteKeptCopy(
            workBasePath_, RegionFilePath("BASE.DAT"), run_.Lines(), KeptAs::Recovery)) {
      kept = *written;
    }
  }
  workBasePath_.clear();
  workBagPath_.clear();
  ReleaseRegion();
  Tell("The working copies no longer match the region's files.\nNothing was replaced. This "
       "run's entries are kept in\n" +
           kept,
       "Work not put in place", Icon::Exclamation);
  return true;
}

bool CaptureWorkflow::KeepDroppedRun() {
  if (WriteKeptCopy(workBasePath_, RegionFilePath("BASE.DAT"), run_.SavedLines(), KeptAs::Dropped))
    return true;
  Tell("The entries of this run could not be kept aside:\n" + std::string(std::strerror(errno)) +
           "\nThe working copies stay, and the next start offers their entries back.",
       "Save changes?", Icon::Exclamation);
  return false;
}

bool CaptureWorkflow::StillHoldsRegion(UnreadableLock unreadable) {
  switch (lock_.Check()) {
    case RegionLock::Holding::Ours:
      if (CopiesAreOurs()) return true;
      user_.ReportError(CopyReplacedText(FileIdAt(workBasePath_) != baseCopyId_ ? workBasePath_
                                                                                  : workBagPath_));
      return false;
    case RegionLock::Holding::TakenOver:
      // The copies under the working names are now the other program's: an entry appended to
      // them would take a bag number that program gives too.
      user_.ReportError(TakenOverText(RegionName(), lock_.Owner()) + "Data not saved");
      return false;
    case RegionLock::Holding::Unknown:
      if (unreadable == UnreadableLock::Passes && CopiesAreOurs()) return true;
      break;
  }
  user_.ReportError("The lock of region " + RegionName() + " cannot be read:\n" + lock_.Path() +
                    "\nData not saved");
  return false;
}

CaptureWorkflow::Closed CaptureWorkflow::CloseWorkingFiles() {
  const Operation running(*this);
  // Copies this program does not hold are another program's, whatever their names.
  if (!lock_.Held()) return Closed::Left;
  const RegionLock::Holding holding = lock_.Check();
  if (holding == RegionLock::Holding::TakenOver) {
    Tell(TakenOverText(RegionName(), lock_.Owner()) +
             "Nothing was put in place or deleted: that program offers this run's entries back.",
         "Region in use", Icon::Exclamation);
    lock_.Release();
    workBasePath_.clear();
    workBagPath_.clear();
    return Closed::Left;
  }
  // Unsure that the copies are still this program's (the lock cannot be read): they stay, with
  // the lock, for the next start to move aside and offer back.
  const bool unsure = holding == RegionLock::Holding::Unknown;
  if (cancelled_ || discardChanges_ || !entrySaved_) {
    if (unsure) {
      lock_.Abandon();
      workBasePath_.clear();
      workBagPath_.clear();
      return Closed::Left;
    }
    // The bags of a dropped run are labelled all the same: their numbers stay in use, in a copy
    // never offered back. Not kept aside, the copies stay for the next start instead.
    if (discardChanges_ && !cancelled_ && run_.HasSavedLines() && !KeepDroppedRun()) {
      lock_.Abandon();
      workBasePath_.clear();
      workBagPath_.clear();
      return Closed::Left;
    }
    DeleteWorkingCopy(workBasePath_);
    DeleteWorkingCopy(workBagPath_);
    // Entries taken back in this run now live only in the copy just deleted: their recovery
    // copy is offered again at the next start.
    for (const std::string& path : recovered_) RenameNoReplace(path + ".done", path);
    recovered_.clear();
    ReleaseRegion();
    return Closed::Left;
  }
  if (unsure) {
    EndWith(kClosingTrouble);
    return Closed::Failed;
  }
  // Both checked before either replaces anything: a pair is put in place whole or not at all.
  const CopyMatch base = workBasePath_.empty() ? CopyMatch::Matches : CheckDatabaseCopy();
  const CopyMatch bag = workBagPath_.empty() ? CopyMatch::Matches : CheckBagCopy();
  if (base == CopyMatch::Unreadable || bag == CopyMatch::Unreadable) {
    EndWith(kClosingTrouble);
    return Closed::Failed;
  }
  if (base == CopyMatch::Differs || bag == CopyMatch::Differs)
    return KeepCopiesAside(base == CopyMatch::Matches ? DatabaseCopy::Held : DatabaseCopy::Lost)
               ? Closed::Left
               : Closed::Failed;
  // Each copy is tried even when the other failed; a copy that was not put in place stays
  // under its working name. The counters go first: a run that ends between the two leaves
  // its entries in a copy the next start offers back, never entries whose counter is behind.
  bool placed = true;
  if (!workBagPath_.empty()) {
    placed = PutInPlace({workBagPath_, RegionFilePath("BAG.DAT"), RegionFilePath("BAG.OLD")});
  }
  if (!workBasePath_.empty()) {
    placed =
        PutInPlace({workBasePath_, RegionFilePath("BASE.DAT"), RegionFilePath("BASE.OLD")}) &&
        placed;
  }
  if (!placed) {
    EndWith(kClosingTrouble);
    return Closed::Failed;
  }
  ReleaseRegion();
  return Closed::PutInPlace;
}

CopyMatch CaptureWorkflow::CheckDatabaseCopy() {
  // Another file under the copy's name is not this run's copy, whatever it holds.
  if (const CopyMatch same = SameCopy(workBasePath_, baseCopyId_); same != CopyMatch::Matches)
    return same;
  const std::string real = RegionFilePath("BASE.DAT");
  const CopyMatch extends = DatabaseCopyExtends(workBasePath_, real);
  if (extends != CopyMatch::Matches) return extends;
  // The region's data as the copy was made of it, no more and no less, then this run's lines.
  const std::optional<std::int64_t> length = DataLength(real);
  if (!length) return CopyMatch::Unreadable;
  if (*length != run_.Base().length) return CopyMatch::Differs;
  return DatabaseCopyHolds(workBasePath_, run_.Base(), run_.Tail());
}

CopyMatch CaptureWorkflow::CheckBagCopy() {
  if (const CopyMatch same = SameCopy(workBagPath_, bagCopyId_); same != CopyMatch::Matches)
    return same;
  const CopyMatch advances =
      BagCopyOnlyAdvances(workBagPath_, RegionFilePath("BAG.DAT"), nameWidth_);
  if (advances != CopyMatch::Matches) return advances;
  // A counter set back by another program would give this run's numbers again.
  for (const auto& [site, counter] : counters_) {
    const std::optional<std::int32_t> held =
        CounterInWorkingCopy(site.first, site.second, workBagPath_, nameWidth_);
    if (!held) return CopyMatch::Unreadable;
    if (*held != counter) return CopyMatch::Differs;
  }
  return CopyMatch::Matches;
}

CaptureWorkflow::Closed CaptureWorkflow::GiveUpRegion() {
  if (entrySaved_ && !AskSaveChanges()) discardChanges_ = true;
  return CloseWorkingFiles();
}

// ---- Saving ----

const char* CaptureWorkflow::FailedCheck() const {
  if (selection_.SiteNo == 0) return "No site selected\n(how did you manage that?)\nData not saved";
  if (site_.BagNumber() == 0) return "Bag number = 0!\n(how did you manage that?)\nData not saved";
  // A site chosen anew empties the space, and the context list still holds the old space's
  // contexts: the entry would name no space, with another space's number and context.
  if (space_.Code()[0] == '\0') return "No space selected\nData not saved";
  // A box without a current item gives a negative tag.
  if (selection_.LayerNo <= 0) return "No layer selected\nData not saved";
  if (selection_.FishNo <= 0) return "No fish eh?\nData not saved";
  if (selection_.BoneNo <= 0) return "Please select a nice juicy bone\nData not saved";
  if (selection_.BonesCount == 0) return "No bones in a bag is just silly!\nData not saved";
  return nullptr;
}

bool CaptureWorkflow::SaveEntry() {
  const Operation running(*this);
  // A run that ended fatally takes nothing more, whatever window is still there.
  if (endedFatally_) return false;
  // Without the region no check below has anything to check.
  if (regionRefused_) {
    user_.ReportError(RegionNotOpenText(RegionName()));
    return false;
  }
  if (const char* failure = FailedCheck()) {
    user_.ReportError(failure);
    return false;
  }
  if (SiteFull()) {
    user_.ReportError("No bag numbers left for site " + SiteCodeText(site_.Code()) +
                      "\nData not saved");
    return false;
  }
  // A copy cut short (a full disk, a read error) would take the entry and, on Yes, replace the
  // real file with less than it held. The user is told again before labelling a bag.
  if (!workingCopiesMade_) {
    ReportCopiesFailed();
    return false;
  }
  if (!StillHoldsRegion()) return false;
  // The site's next number must be known to fit its line before a bag is labelled with this
  // one: an entry whose counter cannot move would see its number given again.
  if (!PrepareBagNumber()) return false;
  const long bagNumber = site_.BagNumber();
  if (user_.Ask(ConfirmationText(bagNumber), "Lable bag now", Icon::Information,
                Buttons::OkCancel) != Answer::Ok) {
    pendingBagLine_.Close();
    return false;
  }
  // Another program may have taken the region over while the question was open: its copies
  // now stand under the working names, and its numbers are the ones given.
  if (!StillHoldsRegion(UnreadableLock::Passes)) {
    pendingBagLine_.Close();
    return false;
  }
  EntryLine entry;
  entry.spaceCode = space_.Code();
  entry.spaceNumber = selection_.SpaceNo;
  entry.layerNumber = selection_.LayerNo;
  entry.boneNumber = selection_.BoneNo;
  entry.bonesCount = selection_.BonesCount;
  entry.taxonNumber = selection_.FishNo;
  entry.bagNumber = static_cast<std::int32_t>(bagNumber);
  const std::string line = FormatEntryLine(entry);
  // A line that may not have reached the copy is never counted as saved, and its bag number is
  // not advanced: the user must not label a bag whose entry is missing.
  if (!AppendEntryLine(workBasePath_, run_.AppendText(line), baseCopyId_)) {
    pendingBagLine_.Close();
    EndWith("can't update tempory database file\n" + workBasePath_);
    return false;
  }
  run_.Added(line);
  entrySaved_ = true;
  if (bagNumbersInUse_) bagNumbersInUse_->NoteLine(line);
  lastEntryLine_ = line;
  return true;
}

bool CaptureWorkflow::AdvanceBagNumber() {
  const Operation running(*this);
  if (site_.BagNumber() == 0) return false;
  if (!pendingBagLine_.IsReady() && !PrepareBagNumber()) return false;
  Bag next = site_;
  next.NextBagNumber();
  SetSiteBagNumber(next.BagNumber());
  user_.BagNumberChanged();
  if (pendingBagLine_.Write() != BagFileUpdate::Result::Done) {
    // The copy may not hold the number shown; the run ends before a bag is labelled with it.
    EndWith("couldn't update the file\n" + workBagPath_);
    return false;
  }
  NoteCounter(site_.Number(), site_.Code(), site_.BagNumber());
  return true;
}

bool CaptureWorkflow::PrepareBagNumber() {
  pendingBagLine_.Close();
  if (!pendingBagLine_.Open(workBagPath_, nameWidth_)) {
    // The user knows the real bag file, not its working copy.
    EndWith(std::string(kCouldNotFindFile) + "\n" + RegionFilePath("BAG.DAT"));
    return false;
  }
  const std::int32_t next = std::min(site_.BagNumber() + 1, Bag::kLastBagNumber);
  switch (pendingBagLine_.Prepare(site_.Number(), site_.Code(), next)) {
    case BagFileUpdate::Result::Done:
      return true;
    case BagFileUpdate::Result::OpenFailed:
    case BagFileUpdate::Result::WriteFailed:
      EndWith("couldn't update the file\n" + workBagPath_);
      return false;
    case BagFileUpdate::Result::NotFound:
    case BagFileUpdate::Result::Ambiguous:
    case BagFileUpdate::Result::Misplaced:
      break;
  }
  const std::int64_t line = pendingBagLine_.LineNumber();
  pendingBagLine_.Close();
  ReportBagLineRefused(site_.Code(), line);
  return false;
}

void CaptureWorkflow::ReportBagLineRefused(std::string_view siteCode, std::int64_t lineNumber) {
  user_.ReportError("The bag number of site " + SiteCodeText(siteCode) + " cannot be written in\n" +
                    RegionFilePath("BAG.DAT") + " line " + std::to_string(lineNumber) +
                    ".\nRun bonarix-check on the region.\nData not saved");
}

bool CaptureWorkflow::SiteFull() const {
  if (site_.BagNumber() > Bag::kLastBagNumber) return true;
  return bagNumbersInUse_ && bagNumbersInUse_->Highest(site_.Code()) >= Bag::kLastBagNumber;
}

void CaptureWorkflow::CheckBagNumbersInUse() {
  if (!bagNumbersInUse_ || !workingCopiesMade_ || *site_.Line() == '\0') return;
  // The working copy holds this run's counter; the line applied may be the real BAG.DAT's
  // (start-up, a change of region), which a move past numbers in use has left behind.
  const std::optional<std::int32_t> inCopy =
      CounterInWorkingCopy(site_.Number(), site_.Code(), workBagPath_, nameWidth_);
  SetSiteBagNumber(std::max(site_.BagNumber(), inCopy.value_or(0)));
  const std::int32_t highest = bagNumbersInUse_->Highest(site_.Code());
  if (highest <= 0 || site_.BagNumber() > highest) return;
  // A full site says so in its display; a save then says why it is refused.
  const std::int32_t next = std::min(highest, Bag::kLastBagNumber - 1) + 1;
  if (highest < Bag::kLastBagNumber) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Bag numbers up to %ld are already used for site %s.\nThe next bag will be %ld.",
                  static_cast<long>(highest), SiteCodeText(site_.Code()).c_str(),
                  static_cast<long>(next));
    Tell(text, "Bag numbers in use", Icon::Information);
  }
  // The form never offers a used number, even when the copy cannot take the new one: the next
  // save composes its line from this number and reports the copy's fault then.
  SetSiteBagNumber(next);
  const BagRaise raise = RaiseBagNumber(workBagPath_, nameWidth_, site_.Number(), site_.Code(), next);
  switch (raise.result) {
    case BagFileUpdate::Result::Done:
      NoteCounter(site_.Number(), site_.Code(), raise.bagNumber);
      return;
    case BagFileUpdate::Result::NotFound:
    case BagFileUpdate::Result::Ambiguous:
    case BagFileUpdate::Result::Misplaced:
      ReportBagLineRefused(site_.Code(), raise.lineNumber);
      return;
    default:
      return;
  }
}

// ---- This run's entries ----

bool CaptureWorkflow::ReplaceEntryLine(std::int64_t offset, std::string_view oldLine,
                                       std::string_view newLine) {
  if (!StillHoldsRegion()) return false;
  // Only a line this run holds there: what the run knows must follow the copy.
  const std::optional<std::size_t> index = run_.Find(offset, oldLine);
  if (index && ReplaceLine(workBasePath_, offset, oldLine, newLine) == RewriteResult::Done) {
    run_.Replace(*index, newLine);
    // The copy was replaced whole by this very rewrite.
    baseCopyId_ = Hold(heldBase_, workBasePath_);
    return true;
  }
  user_.ReportError("can't update tempory database file\n" + workBasePath_ +
                    "\nThe entry is as it was");
  return false;
}

bool CaptureWorkflow::RemoveEntryLine(std::int64_t offset, std::string_view line) {
  if (!ReplaceEntryLine(offset, line, "")) return false;
  GiveBackBagNumber(line);
  // The site may have been full only through the removed number.
  user_.BagNumberChanged();
  return true;
}

bool CaptureWorkflow::GiveBackBagNumber(std::string_view removedLine) {
  // The numbers in use must not keep the removed one: the site would be moved past it again.
  if (!LoadBagNumbersInUse()) return false;
  const std::optional<EntryLine> removed = ParseEntryLine(removedLine);
  if (!removed) return true;
  // The printed label carries the number: given again, it would be on two bags.
  if (labelled_.count({std::string(removed->spaceCode), removed->bagNumber}) > 0) return true;
  const int site = bagNumbersInUse_->SiteOf(removed->spaceCode);
  if (site < 0) return true;
  const SiteKey key = bagNumbersInUse_->Sites()[static_cast<std::size_t>(site)];
  switch (::GiveBackBagNumber(workBagPath_, nameWidth_, key.number, key.code,
                              removed->bagNumber, bagNumbersInUse_->Highest(key.code))) {
    case GiveBackResult::Kept:
      return true;
    case GiveBackResult::Given:
      NoteCounter(key.number, key.code, removed->bagNumber);
      if (site_.Number() == key.number && key.code == site_.Code()) {
        SetSiteBagNumber(removed->bagNumber);
        user_.BagNumberChanged();
      }
      return true;
    case GiveBackResult::Refused:
      user_.ReportError("The number of bag " + std::to_string(removed->bagNumber) +
                        " was not given back to site " + key.code + ".");
      return false;
    case GiveBackResult::Failed:
      break;
  }
  user_.ReportError("couldn't update the file\n" + workBagPath_ + "\nThe number of bag " +
                    std::to_string(removed->bagNumber) + " was not given back.");
  return false;
}

void CaptureWorkflow::NoteLabelled(std::string_view entryLine) {
  if (const std::optional<EntryLine> entry = ParseEntryLine(entryLine))
    labelled_.insert({std::string(entry->spaceCode), entry->bagNumber});
}
