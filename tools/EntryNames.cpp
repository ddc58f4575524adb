/*
 * Turns the code and numbers of an entry into three pieces of CSV text, with the names the
 * reference tables give for them. Of asks one memo per piece and hands it a callback that builds
 * the text through Place, BoneFields or TaxonFields. Where a name is not found the builder writes
 * an empty text, so the columns keep their positions, and returns false, which reaches the caller
 * as Pieces::complete.
 */
#include "tools/EntryNames.h"

#include "refdata/TextUtils.h"

namespace {

std::string_view NameOr(const std::string* name) {
  return name == nullptr ? std::string_view() : *name;
}

}  // namespace

EntryNames::Pieces EntryNames::Of(const EntryLine& entry) {
  // Entries come in runs from one place (bag after bag in one context), so the place of the
  // entry before is kept and reused as it is, without packing its code for the look-up.
  if (!lastPlace_ || entry.spaceCode != lastPlace_->code ||
      entry.spaceNumber != lastPlace_->space || entry.layerNumber != lastPlace_->layer) {
    const PlaceKey placeKey{PackSpaceCode(entry.spaceCode), entry.spaceNumber, entry.layerNumber};
    const auto found = places_.Get(placeKey, [&](std::string& out) { return Place(entry, out); });
    // The Get above ends the validity of the fragment kept before, so the kept place is replaced
    // at once. The code is copied because spaceCode is only a view into the entry's line.
    lastPlace_ =
        LastPlace{std::string(entry.spaceCode), entry.spaceNumber, entry.layerNumber, found};
  }
  const auto& place = lastPlace_->fragment;
  const auto bone = bones_.Get(NumberKey{entry.boneNumber},
                               [&](std::string& out) { return BoneFields(entry.boneNumber, out); });
  const auto taxon = taxa_.Get(NumberKey{entry.taxonNumber}, [&](std::string& out) {
    return TaxonFields(entry.taxonNumber, out);
  });
  return Pieces{place.text, bone.text, taxon.text,
                place.complete && bone.complete && taxon.complete};
}

bool EntryNames::Place(const EntryLine& entry, std::string& out) const {
  // The site follows from the space code alone and the context from the code and layer number;
  // only the space's name needs the space number too.
  const SiteItem* site = tables_.FindSite(entry.spaceCode);
  const std::string* space = tables_.FindSpace(entry.spaceCode, entry.spaceNumber);
  const std::string* context = tables_.FindContext(entry.spaceCode, entry.layerNumber);
  CsvRecord record(out);
  record.Text(site == nullptr ? std::string_view() : site->code, coding_);
  record.Text(site == nullptr ? std::string_view() : site->name, coding_);
  record.Text(entry.spaceCode, coding_);
  record.Number(entry.spaceNumber);
  record.Text(NameOr(space), coding_);
  record.Number(entry.layerNumber);
  record.Text(NameOr(context), coding_);
  return site != nullptr && space != nullptr && context != nullptr;
}

bool EntryNames::BoneFields(std::int32_t number, std::string& out) const {
  const std::string* bone = tables_.FindBone(number);
  CsvRecord record(out);
  record.Number(number);
  record.Text(NameOr(bone), coding_);
  return bone != nullptr;
}

bool EntryNames::TaxonFields(std::int32_t number, std::string& out) const {
  const NamedItem* taxon = tables_.FindTaxon(number);
  // Each step needs the one before, so a gap leaves all later names null and testing method alone
  // covers the chain. A taxon with an unknown family gives its number, its name, two empty fields
  // and false.
  const NamedItem* family = taxon == nullptr ? nullptr : tables_.FindFamily(taxon->parent);
  const std::string* method = family == nullptr ? nullptr : tables_.FindMethod(family->parent);
  CsvRecord record(out);
  record.Number(number);
  record.Text(taxon == nullptr ? std::string_view() : taxon->name, coding_);
  record.Text(family == nullptr ? std::string_view() : family->name, coding_);
  record.Text(NameOr(method), coding_);
  return method != nullptr;
}
