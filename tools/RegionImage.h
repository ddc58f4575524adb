#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "refdata/EntryLine.h"

// A region's two recorded files, BASE.DAT and BAG.DAT, as bonarix-db moves them between the
// region's directory and a database server: what a file's bytes load as, and the bytes the
// program itself would have written from what the server holds. Knows no file and no server.

/// A site line of BAG.DAT as the program's bag rewrite finds it (refdata/BagLine).
struct BagSite {
  std::int64_t lineIndex = 0;  // its line in the file, 0 for the header
  std::int32_t number = 0;     // Bag::Number
  std::string code;            // Bag::Code, as it stands
  std::string name;            // Bag::NameView, as it stands
  std::string line;            // as it stands, line end included
  std::int32_t counter = 0;    // Bag::BagNumber: the site's next bag number
};

/// The site lines of the bag file's bytes before its first Ctrl-Z (as the working bag copy holds
/// them), read with nameWidth, in file order.
std::vector<BagSite> ReadBagSites(std::string_view bytes, std::int32_t nameWidth);

/// One line of BASE.DAT's data as it is loaded.
struct LoadedLine {
  /// Its line in the file, from 1.
  std::int64_t number = 0;
  /// Its bytes as they stand, line end included (the data's last line may have none).
  std::string_view bytes;
  /// Its fields, when it is an entry line as the program reads its database (ParseEntryLine);
  /// spaceCode views into bytes.
  std::optional<EntryLine> entry;
  /// The index among the sites of the site the entry belongs to (refdata's SiteOfSpace), -1
  /// for none or when it is no entry.
  std::ptrdiff_t site = -1;
};

/// Splits the bytes of BASE.DAT into the lines of its data (up to its first Ctrl-Z, which ends
/// the data for the program; each line ends after its line feed, the last where the data ends)
/// and the tail from that Ctrl-Z on, and reads each line as LoadedLine tells, against the
/// region's sites. The lines joined, then the tail, give the bytes back.
class LoadedLines {
 public:
  /// bytes and sites stay where they are while the lines are read.
  LoadedLines(std::string_view bytes, const std::vector<BagSite>& sites);
  LoadedLines(std::string_view bytes, std::vector<BagSite>&& sites) = delete;

  /// The next line into line (its views into the bytes given); false after the last.
  bool Next(LoadedLine& line);
  /// The bytes from the first Ctrl-Z on; empty when there is none.
  std::string_view Tail() const { return tail_; }

 private:
  std::ptrdiff_t SiteOf(std::string_view spaceCode);

  std::string_view data_;
  std::string_view tail_;
  const std::vector<BagSite>& sites_;
  std::size_t at_ = 0;
  std::int64_t number_ = 0;
  std::unordered_map<std::string, std::ptrdiff_t> siteOfCode_;  // per space code met
};

/// The bag numbers the entries use, as LoadedLines hands them: the entries that give one
/// site's number a second time, and the highest number per site.
class BagTally {
 public:
  /// A line that repeats a bag number: where, and the line that gave it first.
  struct Repeat {
    std::int64_t line = 0;
    std::int64_t firstLine = 0;
    std::int32_t bagNumber = 0;
    std::ptrdiff_t site = -1;
  };

  /// Notes line; a repeat is kept.
  void Note(const LoadedLine& line);
  /// Notes only the bag number of line, an entry held elsewhere whose number is never given
  /// again (a dropped run's, beside BASE.DAT).
  void NoteHeld(const LoadedLine& line);
  /// The repeats, in the order of the lines.
  const std::vector<Repeat>& Repeats() const { return repeats_; }
  /// Each site's counter (in the order of sites, the ones the lines were read against) as the
  /// program moves it when the site becomes current: past the highest number used by the entries
  /// of its code (sites that share a code share their entries), never past the last bag number.
  std::vector<std::int32_t> NextBagNumbers(const std::vector<BagSite>& sites) const;

 private:
  std::unordered_map<std::uint64_t, std::int64_t> firstLine_;  // site and bag number: first line
  std::unordered_map<std::ptrdiff_t, std::int32_t> highest_;   // per site
  std::vector<Repeat> repeats_;
};

/// The data of a region file as the program's working copy takes it: its bytes up to the first
/// Ctrl-Z (which ends the data and is never copied, see CopyToEndOfData).
std::string_view DataBeforeCtrlZ(std::string_view bytes);

/// The BASE.DAT the program would have written after a file of this data and tail (see
/// LoadedLines) when it then recorded the entry lines later (each as FormatEntryLine writes
/// it, in the region's order): with no later line, the data and the tail, the file as it was;
/// else, as a run's working copy is made and put in place (CopyToEndOfData, RunEntries), the
/// data, a CR LF when it is not empty and does not end with a line feed, then the later lines.
std::string DatabaseImage(std::string_view data, std::string_view tail, std::string_view later);

/// The BAG.DAT the program would have written after the loaded bytes when each site's counter
/// came to stand as counters gives it (sites found by number and code, as the program's bag
/// rewrite finds and composes them, refdata/BagLine, read with nameWidth): with no counter
/// changed (each site's line holds its counter already), the loaded bytes whole; else the
/// loaded data before its first Ctrl-Z with each changed counter written in place. Nothing,
/// with problem set, when a changed counter's site has no line there, has two, or its line would
/// not read back with the new number (the program could not have written it either).
std::optional<std::string> BagImage(std::string_view loaded, std::int32_t nameWidth,
                                    const std::vector<BagSite>& counters, std::string& problem);
