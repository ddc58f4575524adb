#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/EntryStore.h"
#include "capture/FileStore.h"
#include "capture/ServerStore.h"
#include "capture/UsedBagNumbers.h"
#include "capture/WorkflowUser.h"
#include "refdata/Item.h"
#include "settings/Selection.h"

/// The capture workflow without its window: the current region, site, space and selection, the
/// save's checks and questions in their order, the bag number's advance and the decisions at a
/// close. Where the entries go is its EntryStore's (the region's files: FileStore). Every
/// message goes to the WorkflowUser; an operation that fails returns false after the one
/// message, and its callers pass the false on.
///
/// The capture form is one user of it; a window that shows or reprints saved entries reads the
/// same state through the const accessors; the review window reads and changes this run's
/// entries through its ReviewedEntries.
class CaptureWorkflow : public ReviewedEntries {
 public:
  /// How CloseWorkingFiles ended (files: Failed keeps the lock; Left replaced nothing; with
  /// PutInPlace the copies replaced the region's files).
  using Closed = RunClosed;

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
  /// The working copies of the database and bag files; empty when none (or no files).
  const std::string& WorkBasePath() const;
  const std::string& WorkBagPath() const;

  // --- Flags ---

  /// The entries saved into the copies are to be dropped.
  bool DiscardChanges() const { return discardChanges_; }
  /// A start-up chooser gave nothing, or a fatal error happened.
  bool Cancelled() const { return cancelled_; }
  void SetCancelled(bool cancelled) { cancelled_ = cancelled; }
  /// An entry was written since the copies were made.
  bool EntrySaved() const { return store_->HoldsEntries(); }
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

  // --- Working copies (the run, as its store makes and ends it; these say what the files do) ---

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
  void AbandonRegion();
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
  void NoteLabelled(std::string_view entryLine) { store_->NoteLabelled(entryLine); }
  /// On a shared region: takes in the server's notifications (no round trip when none came)
  /// and, when a counter of the region moved, shows the current site's next number there;
  /// true when the number shown changed. Nothing while an operation runs, nor on files.
  bool TakeInCounterMoves();
  /// The socket on which the server's notifications arrive; -1 on files or without a
  /// connection.
  int CounterSocket() const;
  /// The region's entries and counters are on a server (its "Shared" key): it has no working
  /// copies.
  bool Shared() const { return server_ != nullptr; }
  /// The refusal of a bag number that cannot be written where it would read back: names the
  /// site's code, the real bag file and its line, and asks for bonarix-check.
  void ReportBagLineRefused(std::string_view siteCode, std::int64_t lineNumber);

  // --- This run's entries, as the review window changes them ---

  /// Both working copies were made whole by the last OpenWorkingFiles: the entries in them may
  /// be saved, corrected and removed.
  bool WorkingCopiesMade() const { return store_->Ready(); }
  /// Where this run's lines begin in the working database copy: the lines at or after it are
  /// the ones this run saved or took back, whatever another program did to the region's file.
  std::int64_t RunStart() const;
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

  /// The store's.
  std::optional<std::vector<StoredEntry>> RunEntries() override { return store_->RunEntries(); }
  /// The store's, once the run was found to be still ours.
  bool CorrectEntry(const StoredEntry& entry, std::string_view newLine) override;
  /// The store's, once the run was found to be still ours; then, as RemoveEntryLine, the bag
  /// numbers in use read again and the entry's number given back by the store's rule.
  bool RemoveEntry(const StoredEntry& entry) override;
  /// The store's.
  std::optional<std::int64_t> EarlierCount() override { return store_->EarlierCount(); }
  std::optional<std::vector<std::string>> EarlierEntries(std::int64_t skip,
                                                         std::size_t count) override {
    return store_->EarlierEntries(skip, count);
  }

 private:
  /// The store of region: a ServerStore when the profile's "Shared" section has a key of its
  /// code (the key's connection string, the login's name and the host's), else its files (a
  /// FileStore follows the current region). The one place where the kind of store is chosen.
  std::unique_ptr<EntryStore> MakeStore(const Region& region);
  /// The "Shared" key of region's code; empty when none.
  std::string SharedConnection(const Region& region) const;
  /// Before a run is made: the store is made anew when the current region needs another.
  void FitStore();
  /// On a server: the current site's counter there becomes the number shown; true when it
  /// changed.
  bool FollowServerCounter();
  /// The first check of a save that fails, as the user reads it; none when all pass.
  const char* FailedCheck() const;
  /// The site's counter becomes bagNumber, in its line too.
  void SetSiteBagNumber(std::int32_t bagNumber);
  /// The user refused bagNumber, or a check after the answer did: the store takes it back.
  void ReturnBagNumber(std::int32_t bagNumber);
  void GiveBackBagNumber(std::string_view removedLine);
  /// How the run ends, from the answers and the flags.
  RunEnd HowRunEnds() const;
  void CheckBagNumbersInUse();
  void Tell(std::string_view text, std::string_view caption, WorkflowUser::Icon icon);
  /// The fatal end's one message (the user's FatalError), then EndFatally; the caller returns
  /// its failure at once.
  void EndWith(std::string_view message);

  /// The workflow's user as its store tells it: a fatal end the store meets ends the workflow
  /// too, as EndWith does.
  class StoreUser : public WorkflowUser {
   public:
    explicit StoreUser(CaptureWorkflow& flow) : flow_(flow) {}
    Answer Ask(std::string_view text, std::string_view caption, Icon icon,
               Buttons buttons) override {
      return flow_.user_.Ask(text, caption, icon, buttons);
    }
    void ReportError(std::string_view message) override { flow_.user_.ReportError(message); }
    void FatalError(std::string_view message) override { flow_.EndWith(message); }
    void BagNumberChanged() override { flow_.user_.BagNumberChanged(); }

   private:
    CaptureWorkflow& flow_;
  };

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

  bool discardChanges_ = false;
  bool cancelled_ = false;
  bool regionRefused_ = false;
  bool endedFatally_ = false;
  /// How many operations that can meet a fatal end are running.
  int operationDepth_ = 0;
  /// The store holds a bag number taken for the next entry, not yet advanced past or returned.
  bool numberTaken_ = false;
  /// The bag numbers in use in the store; none while they are not known.
  std::optional<UsedBagNumbers> bagNumbersInUse_;
  std::string lastEntryLine_;

  /// What store_ was made for, set by MakeStore (so declared before store_): the connection
  /// string (empty: files) and the region's code.
  std::string storeConnection_;
  std::string storeRegion_;
  StoreUser storeUser_{*this};
  /// Where the entries go, made by MakeStore for the current region.
  std::unique_ptr<EntryStore> store_;
  /// store_ while it is the region's files, for what only files have (the working copies'
  /// paths, the lock's abandon); null otherwise.
  FileStore* files_ = nullptr;
  /// store_ while it is a server's, for its notifications; null otherwise.
  ServerStore* server_ = nullptr;
};
