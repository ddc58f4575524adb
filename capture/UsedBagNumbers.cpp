/*
 * Finds the highest bag number used at each site by going through a region's database line by
 * line. The constructor gives each distinct site code a slot; NoteDatabase feeds lines to
 * NoteLine, which raises the number in the slot that SlotOf finds for the entry's space code.
 * Highest reads those slots, so its answer is complete only after the database has been noted.
 */
#include "capture/UsedBagNumbers.h"

#include "refdata/EntryLine.h"
#include "platform/files/LineJoiner.h"
#include "platform/files/TextReader.h"
#include "refdata/ReadingRules.h"
#include "refdata/SiteWalk.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

UsedBagNumbers::UsedBagNumbers(std::vector<SiteKey> sites) : sites_(std::move(sites)) {
  // highest_ and firstSiteOfSlot_ grow together, one element per slot, and a repeated code adds
  // none. Codes "AB ", "AB" and "C" make slots 0 and 1, with first sites 0 and 2.
  for (std::size_t i = 0; i < sites_.size(); ++i) {
    const std::string code(WithoutTrailingBlanks(sites_[i].code));
    if (slotOfCode_.count(code) != 0) continue;
    slotOfCode_.emplace(code, static_cast<int>(highest_.size()));
    highest_.push_back(0);
    firstSiteOfSlot_.push_back(static_cast<int>(i));
    longestCode_ = std::max(longestCode_, code.size());
  }
}

std::optional<UsedBagNumbers> UsedBagNumbers::ForBagFile(std::string_view bagPath, std::int32_t nameWidth) {
  TextReader file(bagPath);
  if (!file.IsOpen()) return std::nullopt;
  std::vector<SiteKey> sites;
  WalkSites(file, ReadRecordCount(file), nameWidth, SiteLine::Stripped, [&](const Bag& site, char*) {
    sites.push_back(SiteKey{site.Number(), site.Code()});
    return Walk::Continue;
  });
  return UsedBagNumbers(std::move(sites));
}

bool UsedBagNumbers::NoteDatabase(std::string_view basePath) {
  // The lines as they stand in the file, carriage returns kept, however long.
  TextReader file(basePath, CarriageReturns::Keep);
  if (!file.IsOpen()) return false;
  LineJoiner lines(LineJoiner::kWhole);
  while (lines.ReadFrom(file)) {
    // A line a failed read cut short is not noted.
    if (file.ReadFailed()) return false;
    NoteLine(lines.Line().text);
  }
  return !file.ReadFailed();
}

void UsedBagNumbers::NoteLine(std::string_view line) {
  const std::optional<EntryLine> entry = ParseEntryLine(line);
  if (!entry) return;
  const int slot = SlotOf(entry->spaceCode);
  if (slot >= 0) highest_[slot] = std::max(highest_[slot], entry->bagNumber);
}

int UsedBagNumbers::SlotOf(std::string_view spaceCode) {
  // A million lines are noted at every region load: each space code is looked up once, by a
  // number rather than a string. ParseEntryLine gives codes of at most 7 bytes.
  std::uint64_t key = spaceCode.size();
  // On a little-endian machine the length fills the low byte and the code the bytes above it. The
  // starting ~0 of lastSpaceCode_ has 255 there, which no code of at most 7 bytes gives, so the
  // first call cannot match it.
  std::memcpy(reinterpret_cast<char*>(&key) + 1, spaceCode.data(), std::min<std::size_t>(spaceCode.size(), 7));
  if (key == lastSpaceCode_) return lastSlot_;
  auto known = slotOfSpaceCode_.find(key);
  // A result of -1 is kept too, so a code of no site is searched for once.
  if (known == slotOfSpaceCode_.end()) {
    known = slotOfSpaceCode_.emplace(key, LongestPrefixSlot(spaceCode)).first;
  }
  lastSpaceCode_ = key;
  lastSlot_ = known->second;
  return lastSlot_;
}

int UsedBagNumbers::LongestPrefixSlot(std::string_view spaceCode) const {
  // The + 1 is undone by the first length--, and length 0 is tried last. With sites "A" and "AB",
  // "AB12" finds "AB" at once, while "AC1" tries "AC", then "A".
  for (std::size_t length = std::min(longestCode_, spaceCode.size()) + 1; length-- > 0;) {
    const auto slot = slotOfCode_.find(std::string(spaceCode.substr(0, length)));
    if (slot != slotOfCode_.end()) return slot->second;
  }
  return -1;
}

std::int32_t UsedBagNumbers::Highest(std::string_view siteCode) const {
  const auto slot = slotOfCode_.find(std::string(WithoutTrailingBlanks(siteCode)));
  return slot == slotOfCode_.end() ? 0 : highest_[slot->second];
}

int UsedBagNumbers::SiteOf(std::string_view spaceCode) const {
  const int slot = LongestPrefixSlot(WithoutTrailingBlanks(spaceCode));
  return slot < 0 ? -1 : firstSiteOfSlot_[slot];
}
