#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/UsedBagNumbers.h"
#include "refdata/Item.h"

/// A saved entry as its store gives it back, for the review: which entry it is, the state the
/// window shows, and its line.
struct StoredEntry {
  /// The store's own reference: the line's offset in the working database copy (files), the
  /// entry's id (server).
  std::int64_t ref = 0;
  /// The version the window saw: a correction or removal is written only while the entry is
  /// still at it (files: always 0, the line itself is compared).
  std::int64_t version = 0;
  /// The line as the program writes it, CR LF included.
  std::string line;
};

/// How OpenRun went.
enum class RunOpened {
  Refused,  // the region was not got (the user said No, or it cannot be had): nothing touched
  Failed,   // got, but entries may not be saved; told by its message
  Made,     // entries may be saved
};

/// How a run ends.
enum class RunEnd {
  Keep,     // "Save changes to the data base?" Yes: the run's entries join the region's
  Drop,     // No: they leave the region's entries; their bag numbers are never given again
  Discard,  // nothing saved, a fatal end, or a start that chose nothing: nothing is kept
};

/// How EndRun went.
enum class RunClosed {
  Failed,      // the end failed after its fatal message; what the run holds stays
  Left,        // nothing joined the region's entries: none saved, dropped, or kept aside
  PutInPlace,  // the run's entries joined the region's: the settings are to be written
};

/// How StillOurs counts a run whose hold cannot be read.
enum class Unsure {
  Refuses,  // before a question or a write
  // After the bag's confirmation: the run was this program's just before the question, and
  // refusing then would leave a labelled bag whose number the next save gives again.
  Passes,
};

/// What became of a removed entry's bag number.
struct GivenBack {
  enum class Result {
    Kept,    // the counter stays: it has moved on, the number is still used, or it is labelled
    Given,   // site's counter now stands at bagNumber again
    Failed,  // told by its message
  };
  Result result = Result::Kept;
  SiteKey site;
  std::int32_t bagNumber = 0;
};

/// What the review window reads and changes: this run's entries, which it corrects and takes
/// back, and the region's others, which it only shows. Every operation that fails returns its
/// failure after the one message it gave, unless it says otherwise.
class ReviewedEntries {
 public:
  virtual ~ReviewedEntries() = default;

  /// This run's entries, in the region's order; nothing after the failure's message.
  virtual std::optional<std::vector<StoredEntry>> RunEntries() = 0;
  /// Writes newLine in place of entry, while the entry is still as entry says; false after
  /// the message, the entry as it was.
  virtual bool CorrectEntry(const StoredEntry& entry, std::string_view newLine) = 0;
  /// Takes this run's newest entry back, as CorrectEntry checks it.
  virtual bool RemoveEntry(const StoredEntry& entry) = 0;
  /// How many lines of the region are not this run's (files: the working copy's lines before
  /// the run's, as the last RunEntries found them; server: the region's kept entries, counted
  /// now), the moment EarlierEntries reads; nothing after the failure's message.
  virtual std::optional<std::int64_t> EarlierCount() = 0;
  /// Up to count of the lines EarlierCount counted, newest first, skipping the skip newest;
  /// nothing, and no message, when they cannot be read (a row drawn stays blank).
  virtual std::optional<std::vector<std::string>> EarlierEntries(std::int64_t skip,
                                                                 std::size_t count) = 0;
};

/// Where a region's entries and its sites' bag counters are kept, named for what the workflow
/// asks of it: the region's files through working copies (one program at a time), or a
/// database server (many at once). Every operation that fails returns its failure after the
/// one message it gave the workflow's user; a store asks the user only where it says so. A
/// fatal end is the user's FatalError, which ends the workflow.
///
/// A save is TakeBagNumber before the user confirms the number, then StillOurs, AddEntry and
/// AdvanceCounter after the confirmation, or ReturnBagNumber after a refusal. The workflow
/// calls StillOurs before each write and after each answer of its own.
class EntryStore : public ReviewedEntries {
 public:
  virtual ~EntryStore() = default;

  // --- The run ---

  /// Makes the run on the workflow's current region. May ask whether to take a region another
  /// program holds ("Region in use").
  virtual RunOpened OpenRun() = 0;
  /// Offers back the entries of a run of the region that never ended ("Recover entries?"),
  /// each run once; the run holds those taken. False only on a failure that ends the start.
  virtual bool OfferBack() = 0;
  /// Entries may be saved, corrected and removed: the last OpenRun made the run and nothing
  /// has broken it since.
  virtual bool Ready() const = 0;
  /// The one message of a run that is not Ready.
  virtual void ReportNotReady() = 0;
  /// An entry was saved or taken back since the run was made (one removed since still counts).
  virtual bool HoldsEntries() const = 0;
  /// The run is still this program's (no other program took the region over); false after the
  /// message.
  virtual bool StillOurs(Unsure unsure) = 0;
  /// Ends the run: its entries kept, dropped or discarded. After a failure the entries stay
  /// where the next start offers them back.
  virtual RunClosed EndRun(RunEnd end) = 0;

  // --- Bag numbers ---

  /// The highest bag number used per site, over every entry and every number held back
  /// (a dropped run's, a void number); nothing after the failure's message, the run no longer
  /// Ready.
  virtual std::optional<UsedBagNumbers> NumbersInUse() = 0;
  /// The counter the run holds for site (0 when no counter is the site's); nothing, and no
  /// message, when it cannot be read.
  virtual std::optional<std::int32_t> Counter(const Bag& site) = 0;
  /// Moves site's counter up to bagNumber at least, so that no used number is offered. A line
  /// that cannot take it is told; any other failure is met, and told, by the next save.
  virtual void RaiseCounter(const Bag& site, std::int32_t bagNumber) = 0;
  /// The bag number the next entry at site (as current) gets, the counter's next number known
  /// to fit: the files compose the counter's line and write nothing; the server takes the
  /// number. Nothing after the failure's message.
  virtual std::optional<std::int32_t> TakeBagNumber(const Bag& site) = 0;
  /// The user refused the number TakeBagNumber gave: it goes back when nothing was taken after
  /// it, else it stays unused and is never given again.
  virtual void ReturnBagNumber(std::int32_t bagNumber) = 0;
  /// Adds the entry's line (as FormatEntryLine wrote it) with the number taken.
  virtual bool AddEntry(std::string_view line) = 0;
  /// The counter of site (as current, its number advanced) stands after the number the added
  /// entry took.
  virtual bool AdvanceCounter(const Bag& site) = 0;
  /// A label of entryLine's bag went to the printer: the bag carries its number, so a removal
  /// of the entry never gives the number back.
  virtual void NoteLabelled(std::string_view entryLine) = 0;
  /// Gives the bag number of removedLine, an entry just removed, back to its site when the
  /// site's counter still stands right after it and inUse (read after the removal) uses no
  /// later number there.
  virtual GivenBack GiveBackBagNumber(std::string_view removedLine,
                                      const UsedBagNumbers& inUse) = 0;

  // This run's entries: ReviewedEntries.
};
