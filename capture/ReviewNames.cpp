/*
 * Turns the numbers in an entry line into the names shown for them, from a catalogue read once and
 * then only searched. Lookups report an unknown number as an empty name, and ReviewRowText relies
 * on that to fall back to the number itself.
 */
#include "capture/ReviewNames.h"

#include <cstdio>

#include "refdata/TextUtils.h"

namespace {

std::string NameOf(const NamedItem* item) {
  return item == nullptr ? std::string() : std::string(TrimBlanks(item->name));
}

}  // namespace

std::optional<ReviewNames> ReviewNames::Read(const OpenFile& open, std::int32_t nameWidth,
                                             std::string* missing) {
  std::optional<RegionCatalogue::Problem> problem;
  RegionCatalogue catalogue = RegionCatalogue::Read(
      open, nameWidth, {RegionFile::Taxa, RegionFile::Bones, RegionFile::Spaces, RegionFile::Sites},
      RegionCatalogue::Keep::EveryRecord, &problem);
  // A read that failed ends that file's data only, as the form's own readers take it.
  if (problem && problem->kind == RegionCatalogue::Problem::Kind::NotOpened) {
    if (missing != nullptr) *missing = FileName(problem->file);
    return std::nullopt;
  }
  return ReviewNames(std::move(catalogue));
}

std::string ReviewNames::TaxonName(std::int32_t number) const {
  return NameOf(catalogue_.FindTaxon(number));
}

std::string ReviewNames::BoneName(std::int32_t number) const {
  return NameOf(catalogue_.FindBone(number));
}

// A context number counts only within its space, so the space code is part of the search.
std::string ReviewNames::LayerName(std::string_view spaceCode, std::int32_t number) const {
  const CodedItem* context = catalogue_.FindContext(spaceCode, number);
  return context == nullptr ? std::string() : std::string(TrimBlanks(context->name));
}

std::optional<ReviewNames::Site> ReviewNames::SiteOf(std::string_view spaceCode) const {
  const SiteItem* site = catalogue_.SiteOf(spaceCode);
  if (site == nullptr) return std::nullopt;
  return Site{site->number, site->code, std::string(TrimBlanks(site->name))};
}

std::string ReviewRowText(std::string_view line, const ReviewNames& names) {
  const std::optional<EntryLine> entry = ParseEntryLine(line);
  // Line ends are cut off, since the text becomes a single row of the list.
  if (!entry) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return std::string(line);
  }
  char head[64];
  // The %s below needs a string that ends in a null character, which this copy provides.
  const std::string code(entry->spaceCode);
  std::snprintf(head, sizeof head, "%6ld  %-7s  ", static_cast<long>(entry->bagNumber),
                code.c_str());
  std::string layer = names.LayerName(code, entry->layerNumber);
  // An unknown context 7 is shown as "7", so the row still tells what was entered. Bone and taxon
  // do the same.
  if (layer.empty()) layer = std::to_string(entry->layerNumber);
  std::string bone = names.BoneName(entry->boneNumber);
  if (bone.empty()) bone = std::to_string(entry->boneNumber);
  std::string taxon = names.TaxonName(entry->taxonNumber);
  if (taxon.empty()) taxon = std::to_string(entry->taxonNumber);
  // Bag 42 in space A12, with 3 bones, gives "    42  A12      Floor  3 x femur  cod".
  return head + layer + "  " + std::to_string(entry->bonesCount) + " x " + bone + "  " + taxon;
}
