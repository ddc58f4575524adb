/*
 * Reads a region's bag file and entry lines from bytes in memory and composes the bytes that are
 * to replace them. ReadBagSites lists the sites, LoadedLines gives each entry line the index of
 * its site, and BagTally collects the highest bag number of each site and the repeated numbers,
 * from which NextBagNumbers derives the counters. DatabaseImage and BagImage then build the new
 * contents. The data ends at the first Ctrl-Z. A site's index is its place in the list of sites,
 * so LoadedLines and NextBagNumbers need the same list in the same order.
 */
#include "tools/RegionImage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "platform/files/UpdateFile.h"
#include "refdata/BagLine.h"
#include "refdata/Item.h"
#include "refdata/SiteOfSpace.h"

namespace {

constexpr char kCtrlZ = 26;

// The bag file's bytes read as the program's bag rewrite reads the file (UpdateFile): lines as
// they stand, each ending after its line feed or after UpdateFile's longest line.
class BytesAsRead {
 public:
  // Only a view is kept, so the bytes have to outlive this object.
  explicit BytesAsRead(std::string_view bytes) : bytes_(bytes) {}

  char* ReadLine() {
    start_ = at_;
    if (at_ >= bytes_.size()) return nullptr;
    // One byte of line_ is left for the terminator. A line too long for the buffer comes back in
    // pieces, the next call going on where this one stopped.
    const std::size_t most = std::min(bytes_.size() - at_, UpdateFile::kLineSize - 1);
    const std::size_t feed = bytes_.substr(at_, most).find('\n');
    const std::size_t length = feed == std::string_view::npos ? most : feed + 1;
    std::memcpy(line_, bytes_.data() + at_, length);
    line_[length] = '\0';
    at_ += length;
    // The buffer belongs to this object, and the next call overwrites it.
    return line_;
  }
  long LineStart() const { return static_cast<long>(start_); }
  long Position() const { return static_cast<long>(at_); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t start_ = 0;
  char line_[UpdateFile::kLineSize] = {};
};

// A site as the counters name it: number and code.
using SiteId = std::pair<std::int32_t, std::string>;

// Where one site's line stands in the bag file's data, and the counter it holds.
struct SiteLine {
  // Counted in bytes from the start of the data, which is also where BagImage puts the rewritten
  // line.
  std::size_t start = 0;
  std::string asRead;
  std::int32_t counter = 0;
};

std::string SiteText(const SiteId& site) {
  return "site " + std::to_string(site.first) + " \"" + site.second + "\"";
}

}  // namespace

std::vector<BagSite> ReadBagSites(std::string_view bytes, std::int32_t nameWidth) {
  std::vector<BagSite> sites;
  BytesAsRead source(DataBeforeCtrlZ(bytes));
  std::int64_t lineIndex = 1;  // the count line's
  WalkSitesAsRead(source, nameWidth, [&](const Bag& site, std::string_view asRead) {
    ++lineIndex;
    sites.push_back(BagSite{lineIndex, site.Number(), site.Code(), std::string(site.NameView()),
                            std::string(asRead), site.BagNumber()});
    return Walk::Continue;
  });
  return sites;
}

// data_ has to be initialised before tail_, which starts where data_ ends and so begins with the
// Ctrl-Z, if there is one.
LoadedLines::LoadedLines(std::string_view bytes, const std::vector<BagSite>& sites)
    : data_(DataBeforeCtrlZ(bytes)), tail_(bytes.substr(data_.size())), sites_(sites) {}

// A last line without a line feed is still given. A line that does not parse is given too, without
// an entry and with site -1, so that number stays the line's place in the file.
bool LoadedLines::Next(LoadedLine& line) {
  if (at_ >= data_.size()) return false;
  const std::size_t feed = data_.find('\n', at_);
  const std::size_t end = feed == std::string_view::npos ? data_.size() : feed + 1;
  line.number = ++number_;
  line.bytes = data_.substr(at_, end - at_);
  line.entry = ParseEntryLine(line.bytes);
  line.site = line.entry ? SiteOf(line.entry->spaceCode) : -1;
  at_ = end;
  return true;
}

std::ptrdiff_t LoadedLines::SiteOf(std::string_view spaceCode) {
  // A million entries name a few hundred space codes: each is matched against the sites once.
  const auto [known, fresh] = siteOfCode_.emplace(std::string(spaceCode), -1);
  // A code that matches no site keeps its -1 and is not searched for again either.
  if (fresh) {
    known->second = SiteOfSpace(sites_, spaceCode,
                                [](const BagSite& site) -> std::string_view { return site.code; });
  }
  return known->second;
}

// Raises the site's highest number without looking for repeats; Note does both.
void BagTally::NoteHeld(const LoadedLine& line) {
  if (!line.entry || line.site < 0) return;
  const std::int32_t bagNumber = line.entry->bagNumber;
  // A site seen for the first time starts from this very number and not from 0. The reference lets
  // the next line store the maximum in place.
  std::int32_t& highest = highest_.emplace(line.site, bagNumber).first->second;
  highest = std::max(highest, bagNumber);
}

void BagTally::Note(const LoadedLine& line) {
  if (!line.entry || line.site < 0) return;
  NoteHeld(line);
  const std::int32_t bagNumber = line.entry->bagNumber;
  // The site fills the upper 32 bits and the bag number the lower: site 2 with bag 5 gives
  // 0x200000005. The cast to uint32_t keeps a negative bag number from spilling into the site's
  // half, and the test above has ruled out a negative site.
  const std::uint64_t key =
      (static_cast<std::uint64_t>(line.site) << 32) | static_cast<std::uint32_t>(bagNumber);
  // The first line of a number stays in the map, so a third use is reported against the first line
  // and not the second.
  const auto [first, fresh] = firstLine_.emplace(key, line.number);
  if (!fresh) repeats_.push_back(Repeat{line.number, first->second, bagNumber, line.site});
}

std::vector<std::int32_t> BagTally::NextBagNumbers(const std::vector<BagSite>& sites) const {
  // An entry is noted at the first site of its code; the others of that code are told the same.
  std::unordered_map<std::string_view, std::ptrdiff_t> firstOfCode;
  std::vector<std::int32_t> next;
  next.reserve(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const std::ptrdiff_t first =
        firstOfCode.emplace(SiteMatchCode(sites[i].code), static_cast<std::ptrdiff_t>(i))
            .first->second;
    const auto used = highest_.find(first);
    std::int32_t counter = sites[i].counter;
    // As RaiseBagNumber: up to the number after the highest, capped at the last, never down.
    if (used != highest_.end() && used->second > 0) {
      // A highest of 7 raises a counter of 3 to 8 and leaves a counter of 12 alone. Taking the
      // minimum before adding 1 keeps the result within kLastBagNumber and the addition from
      // overflowing.
      counter = std::max(counter, std::min(used->second, Bag::kLastBagNumber - 1) + 1);
    }
    next.push_back(counter);
  }
  return next;
}

std::string_view DataBeforeCtrlZ(std::string_view bytes) {
  // Without a Ctrl-Z, find gives npos and substr takes everything.
  return bytes.substr(0, bytes.find(kCtrlZ));
}

std::string DatabaseImage(std::string_view data, std::string_view tail, std::string_view later) {
  std::string image;
  image.reserve(data.size() + std::max(tail.size(), later.size() + 2));
  image.append(data);
  // With nothing to add, data and tail are put together again unchanged. Otherwise the tail is
  // dropped, because lines placed after its Ctrl-Z would lie beyond the end of the data.
  if (later.empty()) return image.append(tail);
  // An unfinished last line is closed first, or the first added line would run on from it.
  if (!data.empty() && data.back() != '\n') image.append("\r\n");
  return image.append(later);
}

std::optional<std::string> BagImage(std::string_view loaded, std::int32_t nameWidth,
                                    const std::vector<BagSite>& counters, std::string& problem) {
  // Several sites may share a number and code, so each pair keeps its counters in order, to be
  // compared one by one with the file's lines in their order.
  std::map<SiteId, std::vector<std::int32_t>> wanted;
  for (const BagSite& site : counters)
    wanted[SiteId(site.number, site.code)].push_back(site.counter);
  const std::string_view data = DataBeforeCtrlZ(loaded);
  BytesAsRead source(data);
  std::map<SiteId, std::vector<SiteLine>> found;
  WalkSitesAsRead(source, nameWidth, [&](const Bag& site, std::string_view asRead) {
    const auto counter = wanted.find(SiteId(site.Number(), site.Code()));
    if (counter != wanted.end()) {
      found[counter->first].push_back(SiteLine{static_cast<std::size_t>(source.LineStart()),
                                               std::string(asRead), site.BagNumber()});
    }
    return Walk::Continue;
  });
  // The pointers lead into the vectors in found. Those get no more lines, and a map's elements
  // stay where they are when found[site] below inserts an empty list for a site without a line.
  std::vector<std::pair<const SiteLine*, std::string>> rewrites;
  for (const auto& [site, numbers] : wanted) {
    const std::vector<SiteLine>& lines = found[site];
    const bool asTheyStand =
        lines.size() == numbers.size() && std::equal(lines.begin(), lines.end(), numbers.begin(),
                                                     [](const SiteLine& line, std::int32_t number) {
                                                       return line.counter == number;
                                                     });
    // Sites that share a number and code do no harm while their counters are unchanged; only a
    // change needs a single line to write to.
    if (asTheyStand) continue;
    if (lines.size() != 1 || numbers.size() != 1) {
      problem = SiteText(site) + (lines.empty() ? " has no line" : " has more than one line") +
                " in the bag file's data, so its counter " + std::to_string(numbers.back()) +
                " cannot be written";
      return std::nullopt;
    }
    std::optional<std::string> composed =
        ComposeBagLine(lines[0].asRead, nameWidth, site.first, site.second, numbers[0]);
    if (!composed) {
      problem = "the line of " + SiteText(site) + " would not read back with its counter " +
                std::to_string(numbers[0]) + " written in place";
      return std::nullopt;
    }
    rewrites.emplace_back(&lines[0], std::move(*composed));
  }
  // With no counter to change, the loaded bytes are returned whole, with the Ctrl-Z and what
  // follows it.
  if (rewrites.empty()) return std::string(loaded);
  std::string image(data);
  // As many bytes are replaced as composed holds, so the offsets of the other rewrites stay right,
  // whatever order they come in.
  for (const auto& [line, composed] : rewrites)
    image.replace(line->start, composed.size(), composed);
  return image;
}
