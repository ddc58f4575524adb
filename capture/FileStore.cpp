#include "capture/FileStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "capture/AppendEntryLine.h"
#include "capture/BagGiveBack.h"
#include "capture/CopyToEndOfData.h"
#include "capture/EntryIndex.h"
#include "capture/EntryRewrite.h"
#include "capture/KeptCopy.h"
#include "capture/MoveAside.h"
#include "capture/PutInPlace.h"
#include "capture/SiteCodeText.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "refdata/EntryLine.h"
#include "refdata/FileMessages.h"
#include "refdata/RegionFile.h"
#include "refdata/TextUtils.h"

namespace {

using Icon = WorkflowUser::Icon;
using Buttons = WorkflowUser::Buttons;
using Answer = WorkflowUser::Answer;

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
  return "Region " + region + " was taken over by " + owner.user + " on " + owner.host + " since " +
         owner.start + ".\n";
}

std::string RecoverText(const RecoveryCopy& copy) {
  return "An earlier run ended before its work was put in place.\n" + std::to_string(copy.entries) +
         " entries (bag numbers " + BagNumberList(copy.bagNumbers) + ") are kept in\n" + copy.path +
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

std::string RegionFilePath(const Region& region, std::string_view name) {
  std::string path = region.Directory();
  path += region.Code();
  path.append(name.data(), name.size());
  return path;
}

FileStore::FileStore(WorkflowUser& user, const Region& region, std::int32_t nameWidth)
    : user_(user), region_(region), nameWidth_(nameWidth) {}

std::string FileStore::RegionName() const { return SkipBlanks(region_.Name().c_str()); }

void FileStore::Tell(std::string_view text, std::string_view caption, Icon icon) {
  user_.Ask(text, caption, icon, Buttons::Ok);
}

// ---- The run ----

RunOpened FileStore::OpenRun() {
  entrySaved_ = false;
  workingCopiesMade_ = false;
  recovered_.clear();
  index_.reset();
  workBasePath_.clear();
  workBagPath_.clear();
  const std::string directory = region_.Directory();
  // Before any leftover copy is looked at: a second program would take the first's copies for
  // a crash's and move them away.
  if (!TakeRegion(directory)) return RunOpened::Refused;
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
      !workBasePath_.empty() && CopyToEndOfData(FilePath("base.dat"), workBasePath_) == 0;
  const bool bagCopied = !workBagPath_.empty() &&
                         CopyToEndOfData(FilePath(FileName(RegionFile::Sites)), workBagPath_) == 0;
  workingCopiesMade_ = baseCopied && bagCopied && RecordCopies();
  if (!workingCopiesMade_) {
    ReportNotReady();
    return RunOpened::Failed;
  }
  return RunOpened::Made;
}

bool FileStore::RecordCopies() {
  counters_.clear();
  labelled_.clear();
  baseCopyId_ = Hold(heldBase_, workBasePath_);
  bagCopyId_ = Hold(heldBag_, workBagPath_);
  const std::optional<DataPrint> base = PrintOfFile(workBasePath_);
  if (!base || !baseCopyId_ || !bagCopyId_) return false;
  run_.Start(*base);
  return true;
}

std::optional<FileId> FileStore::Hold(std::optional<RawFile>& held, const std::string& path) {
  held.reset();
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  if (!file.IsOpen()) return std::nullopt;
  held.emplace(std::move(file));
  return held->Identity();
}

// A copy that vanished is not another program's: the write that follows finds it missing and
// says so.
bool FileStore::CopiesAreOurs() const {
  const std::optional<FileId> base = FileIdAt(workBasePath_);
  const std::optional<FileId> bag = FileIdAt(workBagPath_);
  return (!base || base == baseCopyId_) && (!bag || bag == bagCopyId_);
}

void FileStore::ReportNotReady() {
  Tell("Unable to open files for region\n" + RegionName() + "\n", "Unable to open region files\n",
       Icon::Information);
}

bool FileStore::TakeRegion(const std::string& directory) {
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

void FileStore::ReleaseRegion() {
  const std::string path = lock_.Path();
  if (lock_.Release()) return;
  Tell(
      "Unable to unlock region\n" + RegionName() + "\n" + path + "\n" + std::strerror(errno) + "\n",
      "Unable to unlock region files\n", Icon::Information);
}

bool FileStore::OfferBack() {
  // A directory that cannot be read now keeps its copies for the next start; their numbers
  // stay in use all the same (NoteCopiesInUse reads it again, or no entry is taken).
  const std::optional<std::vector<std::string>> copies = FindRecoveryCopies(region_.Directory());
  if (!copies) return true;
  for (const std::string& path : *copies) {
    if (!recoveryShown_.insert(ResolvePath(path)).second) continue;
    RecoveryCopy copy;
    // An unreadable copy stays where it is for the next start.
    if (!ReadRecoveryCopy(path, FilePath("BASE.DAT"), copy)) continue;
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
    if (!StillOurs(Unsure::Refuses)) return false;
    if (!AddBack(copy)) return false;
  }
  return true;
}

bool FileStore::AddBack(const RecoveryCopy& copy) {
  // The lines first: a copy marked done whose lines did not arrive would be lost from sight.
  if (!AppendEntryLine(workBasePath_, run_.AppendText(copy.lines), baseCopyId_)) {
    workingCopiesMade_ = false;
    ReportNotReady();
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

void FileStore::RemoveEmptyCopy(const std::string& path) {
  if (!Unlink(path)) return;
  Unlink(BagCopyOf(region_.Directory(), path));  // there may be none
}

void FileStore::NoteCounter(std::int32_t siteNumber, std::string_view siteCode,
                            std::int32_t counter) {
  counters_[{siteNumber, std::string(siteCode)}] = counter;
}

void FileStore::RaiseCountersPast(const RecoveryCopy& copy) {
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

bool FileStore::StillOurs(Unsure unsure) {
  switch (lock_.Check()) {
    case RegionLock::Holding::Ours:
      if (CopiesAreOurs()) return true;
      user_.ReportError(
          CopyReplacedText(FileIdAt(workBasePath_) != baseCopyId_ ? workBasePath_ : workBagPath_));
      return false;
    case RegionLock::Holding::TakenOver:
      // The copies under the working names are now the other program's: an entry appended to
      // them would take a bag number that program gives too.
      user_.ReportError(TakenOverText(RegionName(), lock_.Owner()) + "Data not saved");
      return false;
    case RegionLock::Holding::Unknown:
      if (unsure == Unsure::Passes && CopiesAreOurs()) return true;
      break;
  }
  user_.ReportError("The lock of region " + RegionName() + " cannot be read:\n" + lock_.Path() +
                    "\nData not saved");
  return false;
}

// ---- The end of the run ----

RunClosed FileStore::EndRun(RunEnd end) {
  // Copies this program does not hold are another program's, whatever their names.
  if (!lock_.Held()) return RunClosed::Left;
  const RegionLock::Holding holding = lock_.Check();
  if (holding == RegionLock::Holding::TakenOver) {
    Tell(TakenOverText(RegionName(), lock_.Owner()) +
             "Nothing was put in place or deleted: that program offers this run's entries back.",
         "Region in use", Icon::Exclamation);
    lock_.Release();
    workBasePath_.clear();
    workBagPath_.clear();
    return RunClosed::Left;
  }
  // Unsure that the copies are still this program's (the lock cannot be read): they stay, with
  // the lock, for the next start to move aside and offer back.
  const bool unsure = holding == RegionLock::Holding::Unknown;
  if (end != RunEnd::Keep) {
    if (unsure) return LeaveCopies();
    // The bags of a dropped run are labelled all the same: their numbers stay in use, in a copy
    // never offered back. Not kept aside, the copies stay for the next start instead.
    if (end == RunEnd::Drop && run_.HasSavedLines() && !KeepDroppedRun()) return LeaveCopies();
    DeleteWorkingCopy(workBasePath_);
    DeleteWorkingCopy(workBagPath_);
    // Entries taken back in this run now live only in the copy just deleted: their recovery
    // copy is offered again at the next start.
    for (const std::string& path : recovered_) RenameNoReplace(path + ".done", path);
    recovered_.clear();
    ReleaseRegion();
    return RunClosed::Left;
  }
  if (unsure) {
    user_.FatalError(kClosingTrouble);
    return RunClosed::Failed;
  }
  return PutCopiesInPlace();
}

RunClosed FileStore::LeaveCopies() {
  lock_.Abandon();
  workBasePath_.clear();
  workBagPath_.clear();
  return RunClosed::Left;
}

RunClosed FileStore::PutCopiesInPlace() {
  // Both checked before either replaces anything: a pair is put in place whole or not at all.
  const CopyMatch base = workBasePath_.empty() ? CopyMatch::Matches : CheckDatabaseCopy();
  const CopyMatch bag = workBagPath_.empty() ? CopyMatch::Matches : CheckBagCopy();
  if (base == CopyMatch::Unreadable || bag == CopyMatch::Unreadable) {
    user_.FatalError(kClosingTrouble);
    return RunClosed::Failed;
  }
  if (base == CopyMatch::Differs || bag == CopyMatch::Differs)
    return KeepCopiesAside(base == CopyMatch::Matches ? DatabaseCopy::Held : DatabaseCopy::Lost)
               ? RunClosed::Left
               : RunClosed::Failed;
  // Each copy is tried even when the other failed; a copy that was not put in place stays
  // under its working name. The counters go first: a run that ends between the two leaves
  // its entries in a copy the next start offers back, never entries whose counter is behind.
  bool placed = true;
  if (!workBagPath_.empty()) {
    placed = PutInPlace({workBagPath_, FilePath(FileName(RegionFile::Sites)), FilePath("BAG.OLD")});
  }
  if (!workBasePath_.empty()) {
    placed = PutInPlace({workBasePath_, FilePath("BASE.DAT"), FilePath("BASE.OLD")}) && placed;
  }
  if (!placed) {
    user_.FatalError(kClosingTrouble);
    return RunClosed::Failed;
  }
  ReleaseRegion();
  return RunClosed::PutInPlace;
}

CopyMatch FileStore::CheckDatabaseCopy() {
  // Another file under the copy's name is not this run's copy, whatever it holds.
  if (const CopyMatch same = SameCopy(workBasePath_, baseCopyId_); same != CopyMatch::Matches)
    return same;
  const std::string real = FilePath("BASE.DAT");
  const CopyMatch extends = DatabaseCopyExtends(workBasePath_, real);
  if (extends != CopyMatch::Matches) return extends;
  // The region's data as the copy was made of it, no more and no less, then this run's lines.
  const std::optional<std::int64_t> length = DataLength(real);
  if (!length) return CopyMatch::Unreadable;
  if (*length != run_.Base().length) return CopyMatch::Differs;
  return DatabaseCopyHolds(workBasePath_, run_.Base(), run_.Tail());
}

CopyMatch FileStore::CheckBagCopy() {
  if (const CopyMatch same = SameCopy(workBagPath_, bagCopyId_); same != CopyMatch::Matches)
    return same;
  const CopyMatch advances =
      BagCopyOnlyAdvances(workBagPath_, FilePath(FileName(RegionFile::Sites)), nameWidth_);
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

bool FileStore::KeepCopiesAside(DatabaseCopy databaseCopy) {
  const MovedAside moved = MoveAside({workBasePath_, workBagPath_});
  if (!moved.AllCleared()) {
    user_.FatalError(kClosingTrouble);
    return false;
  }
  std::string kept =
      (FileExists(workBasePath_ + "." + std::to_string(moved.number)) ? workBasePath_
                                                                      : workBagPath_) +
      "." + std::to_string(moved.number);
  // A database copy that no longer holds this run's lines (made again, cut, edited, or no
  // longer following the region's data) is no place to keep them: they are written anew, after
  // the region's data as it is now, where the next start offers them back.
  if (databaseCopy == DatabaseCopy::Lost && run_.Count() > 0) {
    if (const std::optional<std::string> written =
            WriteKeptCopy(workBasePath_, FilePath("BASE.DAT"), run_.Lines(), KeptAs::Recovery)) {
      kept = *written;
    }
  }
  workBasePath_.clear();
  workBagPath_.clear();
  ReleaseRegion();
  Tell(
      "The working copies no longer match the region's files.\nNothing was replaced. This "
      "run's entries are kept in\n" +
          kept,
      "Work not put in place", Icon::Exclamation);
  return true;
}

bool FileStore::KeepDroppedRun() {
  if (WriteKeptCopy(workBasePath_, FilePath("BASE.DAT"), run_.SavedLines(), KeptAs::Dropped))
    return true;
  Tell("The entries of this run could not be kept aside:\n" + std::string(std::strerror(errno)) +
           "\nThe working copies stay, and the next start offers their entries back.",
       "Save changes?", Icon::Exclamation);
  return false;
}

// ---- Bag numbers ----

std::optional<UsedBagNumbers> FileStore::NumbersInUse() {
  if (!workingCopiesMade_) return std::nullopt;
  std::optional<UsedBagNumbers> used = UsedBagNumbers::ForBagFile(workBagPath_, nameWidth_);
  if (!used || !used->NoteDatabase(workBasePath_) || !NoteCopiesInUse(*used)) {
    // Without them a used number could be offered again: no entry is taken.
    workingCopiesMade_ = false;
    ReportNotReady();
    return std::nullopt;
  }
  return used;
}

bool FileStore::NoteCopiesInUse(UsedBagNumbers& used) const {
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

std::optional<std::int32_t> FileStore::Counter(const Bag& site) {
  return CounterInWorkingCopy(site.Number(), site.Code(), workBagPath_, nameWidth_);
}

void FileStore::RaiseCounter(const Bag& site, std::int32_t bagNumber) {
  const BagRaise raise =
      RaiseBagNumber(workBagPath_, nameWidth_, site.Number(), site.Code(), bagNumber);
  switch (raise.result) {
    case BagFileUpdate::Result::Done:
      NoteCounter(site.Number(), site.Code(), raise.bagNumber);
      return;
    case BagFileUpdate::Result::NotFound:
    case BagFileUpdate::Result::Ambiguous:
    case BagFileUpdate::Result::Misplaced:
      ReportBagLineRefused(site.Code(), raise.lineNumber);
      return;
    default:
      return;
  }
}

std::optional<std::int32_t> FileStore::TakeBagNumber(const Bag& site) {
  pendingBagLine_.Close();
  if (!pendingBagLine_.Open(workBagPath_, nameWidth_)) {
    // The user knows the real bag file, not its working copy.
    user_.FatalError(std::string(kCouldNotFindFile) + "\n" + FilePath(FileName(RegionFile::Sites)));
    return std::nullopt;
  }
  const std::int32_t next = std::min(site.BagNumber() + 1, Bag::kLastBagNumber);
  switch (pendingBagLine_.Prepare(site.Number(), site.Code(), next)) {
    case BagFileUpdate::Result::Done:
      return site.BagNumber();
    case BagFileUpdate::Result::OpenFailed:
    case BagFileUpdate::Result::WriteFailed:
      user_.FatalError("couldn't update the file\n" + workBagPath_);
      return std::nullopt;
    case BagFileUpdate::Result::NotFound:
    case BagFileUpdate::Result::Ambiguous:
    case BagFileUpdate::Result::Misplaced:
      break;
  }
  const std::int64_t line = pendingBagLine_.LineNumber();
  pendingBagLine_.Close();
  ReportBagLineRefused(site.Code(), line);
  return std::nullopt;
}

// The composed line is not written: the counter never moved.
void FileStore::ReturnBagNumber(std::int32_t) { pendingBagLine_.Close(); }

bool FileStore::AddEntry(std::string_view line) {
  // A line that may not have reached the copy is never counted as saved, and its bag number is
  // not advanced: the user must not label a bag whose entry is missing.
  if (!AppendEntryLine(workBasePath_, run_.AppendText(line), baseCopyId_)) {
    pendingBagLine_.Close();
    user_.FatalError("can't update tempory database file\n" + workBasePath_);
    return false;
  }
  run_.Added(line);
  entrySaved_ = true;
  return true;
}

bool FileStore::AdvanceCounter(const Bag& site) {
  if (pendingBagLine_.Write() != BagFileUpdate::Result::Done) {
    // The copy may not hold the number shown; the run ends before a bag is labelled with it.
    user_.FatalError("couldn't update the file\n" + workBagPath_);
    return false;
  }
  NoteCounter(site.Number(), site.Code(), site.BagNumber());
  return true;
}

void FileStore::ReportBagLineRefused(std::string_view siteCode, std::int64_t lineNumber) {
  user_.ReportError("The bag number of site " + SiteCodeText(siteCode) + " cannot be written in\n" +
                    FilePath(FileName(RegionFile::Sites)) + " line " + std::to_string(lineNumber) +
                    ".\nRun bonarix-check on the region.\nData not saved");
}

void FileStore::NoteLabelled(std::string_view entryLine) {
  if (const std::optional<EntryLine> entry = ParseEntryLine(entryLine))
    labelled_.insert({std::string(entry->spaceCode), entry->bagNumber});
}

GivenBack FileStore::GiveBackBagNumber(std::string_view removedLine, const UsedBagNumbers& inUse) {
  GivenBack back;
  const std::optional<EntryLine> removed = ParseEntryLine(removedLine);
  if (!removed) return back;
  // The printed label carries the number: given again, it would be on two bags.
  if (labelled_.count({std::string(removed->spaceCode), removed->bagNumber}) > 0) return back;
  const int site = inUse.SiteOf(removed->spaceCode);
  if (site < 0) return back;
  back.site = inUse.Sites()[static_cast<std::size_t>(site)];
  back.bagNumber = removed->bagNumber;
  const SiteKey& key = back.site;
  switch (::GiveBackBagNumber(workBagPath_, nameWidth_, key.number, key.code, removed->bagNumber,
                              inUse.Highest(key.code))) {
    case GiveBackResult::Kept:
      return back;
    case GiveBackResult::Given:
      NoteCounter(key.number, key.code, removed->bagNumber);
      back.result = GivenBack::Result::Given;
      return back;
    case GiveBackResult::Refused:
      user_.ReportError("The number of bag " + std::to_string(removed->bagNumber) +
                        " was not given back to site " + key.code + ".");
      back.result = GivenBack::Result::Failed;
      return back;
    case GiveBackResult::Failed:
      break;
  }
  user_.ReportError("couldn't update the file\n" + workBagPath_ + "\nThe number of bag " +
                    std::to_string(removed->bagNumber) + " was not given back.");
  back.result = GivenBack::Result::Failed;
  return back;
}

// ---- This run's entries ----

std::optional<std::vector<StoredEntry>> FileStore::RunEntries() {
  index_.reset();  // one index at a time: a million lines' offsets are 8 MB
  index_ = EntryIndex::Build(workBasePath_, run_.RunStart());
  std::optional<std::vector<std::string>> lines;
  if (index_) lines = index_->ReadLines(workBasePath_, index_->FirstOfRun(), index_->RunCount());
  if (!lines) {
    user_.ReportError("can't read tempory database file\n" + workBasePath_);
    return std::nullopt;
  }
  std::vector<StoredEntry> entries;
  for (std::size_t i = 0; i < lines->size(); ++i)
    entries.push_back({index_->Start(index_->FirstOfRun() + i), 0, std::move((*lines)[i])});
  return entries;
}

std::optional<std::int64_t> FileStore::EarlierCount() {
  if (!index_) index_ = EntryIndex::Build(workBasePath_, run_.RunStart());
  if (!index_) {
    user_.ReportError("can't read tempory database file\n" + workBasePath_);
    return std::nullopt;
  }
  return static_cast<std::int64_t>(index_->FirstOfRun());
}

std::optional<std::vector<std::string>> FileStore::EarlierEntries(std::int64_t skip,
                                                                  std::size_t count) {
  if (!index_ || skip < 0) return std::nullopt;
  const std::size_t earlier = index_->FirstOfRun();
  const std::size_t skipped = static_cast<std::size_t>(skip);
  if (skipped >= earlier) return std::vector<std::string>();
  const std::size_t last = earlier - skipped;  // one past the newest wanted
  const std::size_t first = last - std::min(count, last);
  std::optional<std::vector<std::string>> lines =
      index_->ReadLines(workBasePath_, first, last - first);
  if (lines) std::reverse(lines->begin(), lines->end());
  return lines;
}

bool FileStore::CorrectEntry(const StoredEntry& entry, std::string_view newLine) {
  // Only a line this run holds there: what the run knows must follow the copy.
  const std::optional<std::size_t> index = run_.Find(entry.ref, entry.line);
  if (index && ReplaceLine(workBasePath_, entry.ref, entry.line, newLine) == RewriteResult::Done) {
    run_.Replace(*index, newLine);
    // The copy was replaced whole by this very rewrite.
    baseCopyId_ = Hold(heldBase_, workBasePath_);
    return true;
  }
  user_.ReportError("can't update tempory database file\n" + workBasePath_ +
                    "\nThe entry is as it was");
  return false;
}

bool FileStore::RemoveEntry(const StoredEntry& entry) { return CorrectEntry(entry, ""); }
