#include "capture/UsedBagNumbers.h"

#include <algorithm>
#include <utility>

#include "platform/files/LineJoiner.h"
#include "platform/files/TextReader.h"
#include "refdata/EntryLine.h"
#include "refdata/ReadingRules.h"
#include "refdata/SiteOfSpace.h"
#include "refdata/SiteWalk.h"
#include "refdata/TextUtils.h"

namespace {

// A space code as an entry carries it, whatever trails it where it was read.
std::string_view SpaceCodeOf(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

UsedBagNumbers::UsedBagNumbers(std::vector<SiteKey> sites) : sites_(std::move(sites)) {
  for (std::size_t i = 0; i < sites_.size(); ++i) {
    const std::string code(SiteMatchCode(sites_[i].code));
    if (slotOfCode_.count(code) != 0) continue;
    slotOfCode_.emplace(code, static_cast<int>(highest_.size()));
    highest_.push_back(0);
  }
}

std::optional<UsedBagNumbers> UsedBagNumbers::ForBagFile(std::string_view bagPath,
                                                         std::int32_t nameWidth) {
  TextReader file(bagPath);
  if (!file.IsOpen()) return std::nullopt;
  std::vector<SiteKey> sites;
  WalkSites(file, ReadRecordCount(file), nameWidth, SiteLine::Stripped,
            [&](const Bag& site, char*) {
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
  // number rather than a string. ParseEntryLine gives codes of at most kSpaceCodeWidth bytes.
  const std::uint64_t key = PackSpaceCode(spaceCode);
  if (key == lastSpaceCode_) return lastSlot_;
  auto known = slotOfSpaceCode_.find(key);
  if (known == slotOfSpaceCode_.end()) {
    known = slotOfSpaceCode_.emplace(key, LongestPrefixSlot(spaceCode)).first;
  }
  lastSpaceCode_ = key;
  lastSlot_ = known->second;
  return lastSlot_;
}

int UsedBagNumbers::SiteOfSpaceCode(std::string_view spaceCode) const {
  const auto codeOf = [](const SiteKey& site) -> std::string_view { return site.code; };
  return static_cast<int>(SiteOfSpace(sites_, spaceCode, codeOf));
}

int UsedBagNumbers::LongestPrefixSlot(std::string_view spaceCode) const {
  const int site = SiteOfSpaceCode(spaceCode);
  return site < 0 ? -1 : slotOfCode_.at(std::string(SiteMatchCode(sites_[site].code)));
}

std::int32_t UsedBagNumbers::Highest(std::string_view siteCode) const {
  const auto slot = slotOfCode_.find(std::string(SiteMatchCode(siteCode)));
  return slot == slotOfCode_.end() ? 0 : highest_[slot->second];
}

int UsedBagNumbers::SiteOf(std::string_view spaceCode) const {
  return SiteOfSpaceCode(SpaceCodeOf(spaceCode));
}
