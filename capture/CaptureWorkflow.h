#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "capture/BagFileUpdate.h"
#include "capture/Recovery.h"
#include "capture/RegionLock.h"
#include "capture/RunEntries.h"
#include "capture/UsedBagNumbers.h"
#include "capture/WorkflowUser.h"
#include "platform/files/RawFile.h"
#include "refdata/Item.h"
#include "settings/Selection.h"

/// The capture workflow without its window: the current region, site, space and selection, the
/// working copies and the region's lock, the save's checks in their order, the bag number's
/// advance and the decisions at a close. Every message goes to the WorkflowUser; an operation
/// that fails returns false after the one message, and its callers pass the false on.
///
/// The capture form is one user of it; a window that shows or reprints saved entries reads the
/// same state through the const accessors.
class CaptureWorkflow {
public:
  /// How CloseWorkingFiles ended.
  enum class Closed {
    Failed,      // putting the copies in place failed (after the fatal end); the lock stays
    Left,        // nothing replaced: no copies held, copies deleted, or moved aside
    PutInPlace,  // the copies replaced the region's files: the settings are to be written
  };

  /// A workflow for the profile at profilePath, whose records are nameWidth wide, telling user;
  /// nothing current, nothing read.
  CaptureWorkflow(WorkflowUser& user, std::string profilePath, std::int32_t nameWidth);

  // --- What is current ---

  /// The working region's profile line.
  const Region& CurRegion() const { return region_; }
  /// The current site's BAG.DAT line (empty: no site); its line always carries BagNumber.
  const Bag& CurSite() const { return site_; }
  /// The current space's EQUIV.DAT line (empty: no space).
  const Space& CurSpace() const { return space_; }
  /// The numbers the next entry takes (BonesCount: the number the bones box starts with).
  const Selection& Selected() const { return selection_; }
  /// Replaces the numbers the next entry takes.
  void Select(const Selection& selection) { selection_ = selection; }
  /// The family of the chosen taxon (0 until one was found) and its catching method.
  std::int32_t FamilyNo() const { return familyNo_; }
  std::int32_t CatchMethodNo() const { return catchMethodNo_; }
  void SetFamilyNo(std::int32_t familyNo) { familyNo_ = familyNo; }
  void SetCatchMethodNo(std::int32_t catchMethodNo) { catchMethodNo_ = catchMethodNo; }
  /// The region's name as the form shows it (blanks before it left out).
  std::string RegionName() const;

  /// Makes a region profile line current (empty or null: nothing changes; false): no site.
  /// The current space and the selection stay.
  bool ApplyRegion(const char* line);
  /// Makes a BAG.DAT line current (line end removed) and SiteNo its number; no space. While
  /// the bag numbers in use are known, a counter that is not above them is moved past them
  /// first, with a notice.
  void ApplySite(const char* line);
  /// Makes an EQUIV.DAT space line current and SpaceNo its number.
  void ApplySpace(const char* line);

  /// The region's directory, immediately followed by its code and name; no separator added.
  std::string RegionFilePath(std::string_view name) const;
  /// BONARIX.RUV beside the running executable, as given.
  const std::string& ProfilePath() const { return profilePath_; }
  /// The profile's NameWidth, as given: every record's columns depend on it.
  std::int32_t NameWidth() const { return nameWidth_; }
  /// The working copies of the database and bag files; empty when none.
  const std::string& WorkBasePath() const { return workBasePath_; }
  const std::string& WorkBagPath() const { return workBagPath_; }

  // --- Flags ---

  /// The entries saved into the copies are to be dropped.
  bool DiscardChanges() const { return discardChanges_; }
  /// A start-up chooser gave nothing, or a fatal error happened.
  bool Cancelled() const { return cancelled_; }
  void SetCancelled(bool cancelled) { cancelled_ = cancelled; }
  /// An entry was written since the copies were made.
  bool EntrySaved() const { return entrySaved_; }
  /// The last OpenWorkingFiles did not get the region: the end writes no settings.
  bool RegionRefused() const { return regionRefused_; }
  /// After a fatal error: nothing saved is kept, the run ends. The workflow ends itself so
  /// whenever it reports a fatal end; a window calls it for its own.
  void EndFatally();
  /// A fatal end was met: the operation that met it has returned its failure, and the window
  /// ends once the command that called it has returned. The start-up choosers' Cancelled does
  /// not clear it.
  bool EndedFatally() const { return endedFatally_; }
  /// An operation that can meet a fatal end (SaveEntry, AdvanceBagNumber, CloseWorkingFiles)
  /// is running: the window must not end now, nor read its controls into the workflow.
  bool InOperation() const { return operationDepth_ > 0; }

  // --- Working copies ---

  /// Takes the region's lock (another program's only when the user says so), moves copies
  /// left by an earlier run aside, copies base.dat and bag.dat to delme.dat and delme.bag in
  /// the region's directory and offers back the entries of recovery copies; true when both
  /// copies were made. Without the lock the paths stay empty: no copy is touched.
  bool OpenWorkingFiles();
  /// Once per region load, after OpenWorkingFiles: the highest bag number used per site of
  /// the working copies. When they cannot be read, saving is refused as after a failed copy.
  bool LoadBagNumbersInUse();
  /// Asks "Save changes to the data base?" when an entry was saved; false on Cancel.
  bool AskSaveChanges();
  /// Deletes the working copies, or checks them and puts them in place, then gives the lock
  /// back. Copies that no longer match the region's files are moved aside. Without the lock
  /// (or once another program took the region over) no copy is touched.
  Closed CloseWorkingFiles();
  /// A region chosen and then given up: its copies go with its lock. Entries in them (taken
  /// back from a recovery copy) are asked about as at the end; Cancel drops them as No does.
  Closed GiveUpRegion();
  /// A window gone after a fatal end, its copies still there: the lock file stays for them,
  /// and the hold goes.
  void AbandonRegion() { lock_.Abandon(); }
  /// "Unable to open files for region" and the region's name.
  void ReportCopiesFailed();

  // --- Saving ---

  /// Checks the selection, composes and checks the site's line with its next number, asks
  /// for the bag number's confirmation and appends the entry line to the working database
  /// copy; true when the line was written. Nothing is written before the confirmation.
  bool SaveEntry();
  /// Advances the site's bag number and writes the site's line composed before the entry was
  /// appended (composing it now when SaveEntry did not); true when it was written. At the
  /// last bag number the number stays and the site is full.
  bool AdvanceBagNumber();
  /// True when the current site has no bag number left: its counter is past the last number,
  /// or the last number is already used.
  bool SiteFull() const;
  /// The line the last successful SaveEntry appended, line end included.
  const std::string& LastEntryLine() const { return lastEntryLine_; }
  /// A label of entryLine's bag went to the printer: the bag carries its number, so a removal
  /// of the entry never gives the number back.
  void NoteLabelled(std::string_view entryLine);
  /// The refusal of a bag number that cannot be written where it would read back: names the
  /// site's code, the real bag file and its line, and asks for bonarix-check.
  void ReportBagLineRefused(std::string_view siteCode, std::int64_t lineNumber);

  // --- This run's entries, as the review window changes them ---

  /// Both working copies were made whole by the last OpenWorkingFiles: the entries in them may
  /// be saved, corrected and removed.
  bool WorkingCopiesMade() const { return workingCopiesMade_; }
  /// Where this run's lines begin in the working database copy: the lines at or after it are
  /// the ones this run saved or took back, whatever another program did to the region's file.
  std::int64_t RunStart() const { return run_.RunStart(); }
  /// Replaces the line that begins at offset in the working database copy, which must still
  /// hold oldLine there, with newLine, once the region's lock was found to be still ours; true
  /// when the copy holds the new line. False after the one message, the copy as it was.
  bool ReplaceEntryLine(std::int64_t offset, std::string_view oldLine, std::string_view newLine);
  /// Removes line, this run's newest entry, beginning at offset, as ReplaceEntryLine does;
  /// then reads the bag numbers in use again (so that no site is moved past the removed
  /// number) and gives the entry's bag number back to its site when the site's counter still
  /// stands right after it, in the working bag copy and here when it is the current site. True
  /// when the line was removed, a give-back that failed told by its message.
  bool RemoveEntryLine(std::int64_t offset, std::string_view line);

private:
  /// The first check of a save that fails, as the user reads it; none when all pass.
  const char* FailedCheck() const;
  /// The site's counter becomes bagNumber, in its line too.
  void SetSiteBagNumber(std::int32_t bagNumber);
  bool GiveBackBagNumber(std::string_view removedLine);
  bool TakeRegion(const std::string& directory);
  void ReleaseRegion();
  /// How a lock that cannot be read counts once the user has answered for a bag: the region was
  /// this program's just before the question, and refusing then would leave a labelled bag
  /// whose number the next save gives again.
  enum class UnreadableLock { Refuses, Passes };
  bool StillHoldsRegion(UnreadableLock unreadable = UnreadableLock::Refuses);
  bool CopiesAreOurs() const;
  bool RecordCopies();
  std::optional<FileId> Hold(std::optional<RawFile>& held, const std::string& path);
  bool NoteCopiesInUse(UsedBagNumbers& used) const;
  bool OfferRecovery();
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
  void CheckBagNumbersInUse();
  bool PrepareBagNumber();
  void Tell(std::string_view text, std::string_view caption, WorkflowUser::Icon icon);
  /// The fatal end's one message (the user's FatalError), then EndFatally; the caller returns
  /// its failure at once.
  void EndWith(std::string_view message);

  /// Marks an operation that can meet a fatal end as running for its scope.
  class Operation {
  public:
    explicit Operation(CaptureWorkflow& flow) : flow_(flow) { ++flow_.operationDepth_; }
    ~Operation() { --flow_.operationDepth_; }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

  private:
    CaptureWorkflow& flow_;
  };

  WorkflowUser& user_;
  std::string profilePath_;
  std::int32_t nameWidth_;

  Region region_;
  Bag site_;
  Space space_;
  Selection selection_;
  std::int32_t familyNo_ = 0;
  std::int32_t catchMethodNo_ = 0;

  std::string workBasePath_;
  std::string workBagPath_;

  bool discardChanges_ = false;
  bool cancelled_ = false;
  bool entrySaved_ = false;
  bool regionRefused_ = false;
  bool endedFatally_ = false;
  /// How many operations that can meet a fatal end are running.
  int operationDepth_ = 0;
  /// Both working copies were made whole by the last OpenWorkingFiles. While not, SaveEntry
  /// refuses, so that a partial copy never takes entries and never replaces a real file.
  bool workingCopiesMade_ = false;

  /// The hold of the region's data directory while its working copies exist.
  RegionLock lock_;
  /// The recovery copies offered or named in this run, so that none is asked about twice.
  std::set<std::string> recoveryShown_;
  /// The recovery copies whose entries were added to the current working copies (now marked
  /// done): dropping the copies gives them their names back.
  std::vector<std::string> recovered_;
  /// The site's line composed with its next number by SaveEntry, written by AdvanceBagNumber.
  BagFileUpdate pendingBagLine_;
  /// The bag numbers in use in the working copies; none while they are not known.
  std::optional<UsedBagNumbers> bagNumbersInUse_;
  std::string lastEntryLine_;
  /// What the working database copy must hold, as this run made it.
  RunEntries run_;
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
  /// The bags whose label was printed in this run, by space code and bag number.
  std::set<std::pair<std::string, std::int32_t>> labelled_;
};
