/*
 * Loads the numbered names of a region's reference files into memory and uses them to turn entry
 * lines into readable rows. Read takes the four files in a fixed order and gives up at the first
 * that does not open, so a caller gets all the lists or none. Later lookups search those lists
 * without touching a file, and ReviewRowText joins their results into one row.
 */
#include "capture/ReviewNames.h"

#include <cstdio>
#include <utility>

#include "refdata/Item.h"
#include "refdata/ReadingRules.h"
#include "refdata/SiteWalk.h"
#include "refdata/SpaceWalk.h"

namespace {

// Searches in file order, so the first of two items with the same number wins. A blank name comes
// back empty, just like an unknown number.
std::string NameOf(const std::vector<NamedItem>& items, std::int32_t number) {
  for (const NamedItem& item : items) {
    if (item.number == number) return std::string(Trimmed(item.name));
  }
  return {};
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The result is a view into the caller's characters and lives no longer than they do. Line ends
// are not blanks here and stay.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<ReviewNames> ReviewNames::Read(const OpenFile& open, std::int32_t nameWidth,
                                             std::string* missing) {
  ReviewNames names;
  const auto opened = [&](const char* file) -> std::optional<TextReader> {
    TextReader reader = open(file);
    if (reader.IsOpen()) return reader;
    if (missing) *missing = file;
    return std::nullopt;
  };
  std::optional<TextReader> taxa = opened("FISH.DAT");
  if (!taxa) return std::nullopt;
  WalkItems<Fish>(*taxa, ReadingRule::A, ReadRecordCount(*taxa), nameWidth, [&](const Fish& fish) {
    names.taxa_.push_back({fish.Number(), fish.Name()});
    return Walk::Continue;
  });
  std::optional<TextReader> bones = opened("ANAT.DAT");
  if (!bones) return std::nullopt;
  WalkItems<Bone>(*bones, ReadingRule::A, ReadRecordCount(*bones), nameWidth, [&](const Bone& bone) {
    names.bones_.push_back({bone.Number(), bone.Name()});
    return Walk::Continue;
  });
  std::optional<TextReader> spaces = opened("EQUIV.DAT");
  if (!spaces) return std::nullopt;
  // Points at the list of the space read last, where its layers are added. Spaces whose codes
  // differ only in outer blanks share one list. The pointer survives later insertions because
  // std::map does not move its elements.
  std::vector<NamedItem>* layers = nullptr;
  WalkSpaces(
      *spaces, ReadRecordCount(*spaces), nameWidth,
      [&](const Space& space) {
        layers = &names.layers_[std::string(Trimmed(space.Code()))];
        return SpaceAction::ReadLayers;
      },
      [&](const Layer& layer) { layers->push_back({layer.Number(), layer.Name()}); });
  std::optional<TextReader> sites = opened("BAG.DAT");
  if (!sites) return std::nullopt;
  std::vector<SiteKey> keys;
  WalkSites(*sites, ReadRecordCount(*sites), nameWidth, SiteLine::Stripped, [&](const Bag& site, char*) {
    keys.push_back({site.Number(), site.Code()});
    // Added in step with keys, since SiteOf uses one index for both.
    names.siteNames_.emplace_back(Trimmed(site.Name()));
    return Walk::Continue;
  });
  names.sites_.emplace(std::move(keys));
  return names;
}

std::vector<NamedItem> ReviewNames::LayersOf(std::string_view spaceCode) const {
  const auto found = layers_.find(Trimmed(spaceCode));
  return found == layers_.end() ? std::vector<NamedItem>() : found->second;
}

std::string ReviewNames::TaxonName(std::int32_t number) const { return NameOf(taxa_, number); }

std::string ReviewNames::BoneName(std::int32_t number) const { return NameOf(bones_, number); }

std::string ReviewNames::LayerName(std::string_view spaceCode, std::int32_t number) const {
  const auto found = layers_.find(Trimmed(spaceCode));
  return found == layers_.end() ? std::string() : NameOf(found->second, number);
}

std::optional<ReviewNames::Site> ReviewNames::SiteOf(std::string_view spaceCode) const {
  // No check of sites_ is needed: Read fills it before handing the object out.
  const int index = sites_->SiteOf(spaceCode);
  if (index < 0) return std::nullopt;
  const SiteKey& key = sites_->Sites()[static_cast<std::size_t>(index)];
  return Site{key.number, key.code, siteNames_[static_cast<std::size_t>(index)]};
}

std::string ReviewRowText(std::string_view line, const ReviewNames& names) {
  const std::optional<EntryLine> entry = ParseEntryLine(line);
  if (!entry) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return std::string(line);
  }
  // Normally 17 characters: bag 42 with code AB1 gives four blanks, 42, two blanks, AB1 and six
  // blanks. A longer code pushes the rest of the row to the right.
  char head[64];
  const std::string code(entry->spaceCode);
  std::snprintf(head, sizeof head, "%6ld  %-7s  ", static_cast<long>(entry->bagNumber), code.c_str());
  std::string layer = names.LayerName(code, entry->layerNumber);
  // A number without a name stands for itself: layer 12, if not listed, is shown as 12.
  if (layer.empty()) layer = std::to_string(entry->layerNumber);
  std::string bone = names.BoneName(entry->boneNumber);
  if (bone.empty()) bone = std::to_string(entry->boneNumber);
  std::string taxon = names.TaxonName(entry->taxonNumber);
  if (taxon.empty()) taxon = std::to_string(entry->taxonNumber);
  return head + layer + "  " + std::to_string(entry->bonesCount) + " x " + bone + "  " + taxon;
}
