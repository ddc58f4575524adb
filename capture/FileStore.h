#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/BagFileUpdate.h"
#include "capture/CopyCheck.h"
#include "capture/EntryIndex.h"
#include "capture/EntryStore.h"
#include "capture/Recovery.h"
#include "capture/RegionLock.h"
#include "capture/RunEntries.h"
#include "capture/WorkflowUser.h"
#include "platform/files/RawFile.h"
#include "refdata/Item.h"

/// The region's directory, immediately followed by its code and name; no separator added.
std::string RegionFilePath(const Region& region, std::string_view name);

/// A region's entries in its files: the run holds the region's lock, works in copies of
/// base.dat and bag.dat (delme.dat, delme.bag) and puts them in place at its end; copies left
/// by a run that ended badly are moved aside and offered back. One store serves the regions
/// the workflow opens in turn, so that its lock moves with the region and no recovery copy is
/// offered twice.
class FileStore : public EntryStore {
 public:
  /// A store on the workflow's current region (followed as it changes), with records
  /// nameWidth wide, telling user; nothing held.
  FileStore(WorkflowUser& user, const Region& region, std::int32_t nameWidth);

  RunOpened OpenRun() override;
  bool OfferBack() override;
  bool Ready() const override { return workingCopiesMade_; }
  void ReportNotReady() override;
  bool HoldsEntries() const override { return entrySaved_; }
  bool StillOurs(Unsure unsure) override;
  RunClosed EndRun(RunEnd end) override;

  std::optional<UsedBagNumbers> NumbersInUse() override;
  std::optional<std::int32_t> Counter(const Bag& site) override;
  void RaiseCounter(const Bag& site, std::int32_t bagNumber) override;
  std::optional<std::int32_t> TakeBagNumber(const Bag& site) override;
  void ReturnBagNumber(std::int32_t bagNumber) override;
  bool AddEntry(std::string_view line) override;
  bool AdvanceCounter(const Bag& site) override;
  void NoteLabelled(std::string_view entryLine) override;
  GivenBack GiveBackBagNumber(std::string_view removedLine, const UsedBagNumbers& inUse) override;

  std::optional<std::vector<StoredEntry>> RunEntries() override;
  bool CorrectEntry(const StoredEntry& entry, std::string_view newLine) override;
  bool RemoveEntry(const StoredEntry& entry) override;
  /// The lines before the run's in the index the last RunEntries built (one is built when
  /// none was): lines before RunStart never change in the run, so its offsets stay true.
  std::optional<std::int64_t> EarlierCount() override;
  std::optional<std::vector<std::string>> EarlierEntries(std::int64_t skip,
                                                         std::size_t count) override;

  /// The working copies of the database and bag files; empty when none.
  const std::string& WorkBasePath() const { return workBasePath_; }
  const std::string& WorkBagPath() const { return workBagPath_; }
  /// Where this run's lines begin in the working database copy: the lines at or after it are
  /// the ones this run saved or took back, whatever another program did to the region's file.
  std::int64_t RunStart() const { return run_.RunStart(); }
  /// A window gone after a fatal end, its copies still there: the lock file stays for them,
  /// and the hold goes.
  void Abandon() { lock_.Abandon(); }
  /// The refusal of a bag number that cannot be written where it would read back: names the
  /// site's code, the real bag file and its line, and asks for bonarix-check.
  void ReportBagLineRefused(std::string_view siteCode, std::int64_t lineNumber);

 private:
  std::string RegionName() const;
  std::string FilePath(std::string_view name) const { return RegionFilePath(region_, name); }
  bool TakeRegion(const std::string& directory);
  void ReleaseRegion();
  bool CopiesAreOurs() const;
  bool RecordCopies();
  std::optional<FileId> Hold(std::optional<RawFile>& held, const std::string& path);
  bool NoteCopiesInUse(UsedBagNumbers& used) const;
  bool AddBack(const RecoveryCopy& copy);
  void RemoveEmptyCopy(const std::string& path);
  void RaiseCountersPast(const RecoveryCopy& copy);
  void NoteCounter(std::int32_t siteNumber, std::string_view siteCode, std::int32_t counter);
  CopyMatch CheckDatabaseCopy();
  CopyMatch CheckBagCopy();
  /// Whether the database copy still held what the run put there when its copies failed the
  /// check at the end: if not, the run's lines are written anew.
  enum class DatabaseCopy { Held, Lost };
  bool KeepCopiesAside(DatabaseCopy databaseCopy);
  bool KeepDroppedRun();
  /// Gives the lock up and forgets the copies: they stay on disk for the next start.
  RunClosed LeaveCopies();
  RunClosed PutCopiesInPlace();
  void Tell(std::string_view text, std::string_view caption, WorkflowUser::Icon icon);

  WorkflowUser& user_;
  const Region& region_;
  std::int32_t nameWidth_;

  std::string workBasePath_;
  std::string workBagPath_;
  /// Both working copies were made whole by the last OpenRun. While not, a save is refused,
  /// so that a partial copy never takes entries and never replaces a real file.
  bool workingCopiesMade_ = false;
  /// An entry was written since the copies were made.
  bool entrySaved_ = false;

  /// The hold of the region's data directory while its working copies exist.
  RegionLock lock_;
  /// The recovery copies offered or named in this run, so that none is asked about twice.
  std::set<std::string> recoveryShown_;
  /// The recovery copies whose entries were added to the current working copies (now marked
  /// done): dropping the copies gives them their names back.
  std::vector<std::string> recovered_;
  /// The site's line composed with its next number by TakeBagNumber, written by
  /// AdvanceCounter.
  BagFileUpdate pendingBagLine_;
  /// What the working database copy must hold, as this run made it.
  ::RunEntries run_;
  /// The working copies this run made, by identity: a file another program put under their
  /// names is never written to or put in place.
  std::optional<FileId> baseCopyId_;
  std::optional<FileId> bagCopyId_;
  /// Both copies kept open while they are this run's, so that a file made under their names
  /// after they were deleted cannot be given their identity again.
  std::optional<RawFile> heldBase_;
  std::optional<RawFile> heldBag_;
  /// The counters this run wrote into the working bag copy, by site number and code: the copy
  /// must still hold each when it is put in place.
  std::map<std::pair<std::int32_t, std::string>, std::int32_t> counters_;
  /// The working database copy's lines as the last RunEntries (or EarlierCount) read them,
  /// for the review's pages of earlier lines.
  std::optional<EntryIndex> index_;
  /// The bags whose label was printed in this run, by space code and bag number.
  std::set<std::pair<std::string, std::int32_t>> labelled_;
};
