/*
 * Turns one region's catalogue records into look-up tables of its own, with the blanks trimmed,
 * and answers the export's look-ups from them. Load has RegionCatalogue read the files and, when
 * no problem came back, passes the catalogue to Take, which copies what the tables need. Spaces
 * and contexts are keyed by a packed space code together with a number, and the look-ups pack
 * their argument the same way. Take has to fill the sites before the spaces, because it works out
 * the site of each space code as it goes.
 */
#include "tools/ReferenceTables.h"

#include <cstring>

#include "platform/files/TextReader.h"
#include "refdata/RegionCatalogue.h"
#include "refdata/SiteOfSpace.h"
#include "refdata/TextUtils.h"

namespace {

std::string TrimmedCopy(std::string_view text) { return std::string(TrimBlanks(text)); }

// The export's words for a file the catalogue could not read whole (only a regular file is
// opened; a read that fails before the file's end is not taken for the end of its data).
std::string ProblemText(const RegionFiles& region, const RegionCatalogue::Problem& problem) {
  const std::string path = region.Path(FileName(problem.file));
  // Only a failed open gets the separator hint that OpenFailure can add: a file that did open was
  // found under its joined name, so the hint would not explain a read error.
  if (problem.kind == RegionCatalogue::Problem::Kind::NotOpened) {
    return region.OpenFailure(path, problem.error);
  }
  return "cannot read " + path + ": " + std::strerror(problem.error);
}

}  // namespace

// The product wraps modulo 2^64, and since the factor is odd, different codes give different
// products. The number goes through uint32_t so that a negative one is not sign-extended: -1 flips
// the low 32 bits only. Keys whose hashes collide are still told apart by CodeKey's operator==.
std::size_t ReferenceTables::CodeKeyHash::operator()(const CodeKey& key) const {
  return std::hash<std::uint64_t>()(key.code * 0x9E3779B97F4A7C15ull ^
                                    static_cast<std::uint32_t>(key.number));
}

std::optional<ReferenceTables> ReferenceTables::Load(const RegionFiles& region,
                                                     std::string* error) {
  std::optional<RegionCatalogue::Problem> problem;
  const RegionCatalogue catalogue = RegionCatalogue::Read(
      [&](std::string_view name) { return TextReader(region.Path(name)); }, region.NameWidth(),
      {RegionFile::Taxa, RegionFile::Bones, RegionFile::Families, RegionFile::Methods,
       RegionFile::Sites, RegionFile::Spaces},
      RegionCatalogue::Keep::FirstOfEachNumber, &problem);
  // One problem in any of the files gives up the whole load, so a caller never gets tables with a
  // file missing. A caller that wants no message may pass null for error.
  if (problem) {
    if (error != nullptr) *error = ProblemText(region, *problem);
    return std::nullopt;
  }
  ReferenceTables tables;
  tables.Take(catalogue);
  return tables;
}

void ReferenceTables::Take(const RegionCatalogue& catalogue) {
  for (const NamedItem& taxon : catalogue.Taxa()) {
    taxa_.emplace(taxon.number, NamedItem{taxon.number, TrimmedCopy(taxon.name), taxon.parent});
  }
  for (const NamedItem& bone : catalogue.Bones()) {
    bones_.emplace(bone.number, TrimmedCopy(bone.name));
  }
  for (const NamedItem& family : catalogue.Families()) {
    families_.emplace(family.number,
                      NamedItem{family.number, TrimmedCopy(family.name), family.parent});
  }
  for (const NamedItem& method : catalogue.Methods()) {
    methods_.emplace(method.number, TrimmedCopy(method.name));
  }
  for (const SiteItem& site : catalogue.Sites()) {
    // sites_ and siteCodes_ grow in step, so that an index found in siteCodes_ by SearchSite is
    // also the index of the site in sites_.
    sites_.push_back(
        SiteItem{site.number, TrimmedCopy(site.code), TrimmedCopy(site.name), site.bagNumber});
    siteCodes_.push_back(site.code);
  }
  for (const CodedItem& space : catalogue.Spaces()) {
    const std::uint64_t code = PackSpaceCode(space.code);
    // The catalogue kept the first of each code and number only.
    spaces_.emplace(CodeKey{code, space.number}, TrimmedCopy(space.name));
    spaceList_.push_back(CodedItem{space.code, space.number, TrimmedCopy(space.name)});
    // Spaces can share a code, so the search runs once for each distinct code. An index is stored,
    // not a pointer, so it stays right if the tables are copied; -1 records that the search found
    // no site.
    if (siteOfSpaceCode_.count(code) == 0) {
      const SiteItem* site = SearchSite(space.code);
      siteOfSpaceCode_.emplace(
          code, site == nullptr ? -1 : static_cast<std::int32_t>(site - sites_.data()));
    }
  }
  for (const CodedItem& context : catalogue.Contexts()) {
    contexts_.emplace(CodeKey{PackSpaceCode(context.code), context.number},
                      TrimmedCopy(context.name));
    contextList_.push_back(CodedItem{context.code, context.number, TrimmedCopy(context.name)});
  }
}

namespace {

template <class Map>
const typename Map::mapped_type* Find(const Map& map, const typename Map::key_type& key) {
  // The result points into the map itself and is good only while that map lives and keeps the
  // entry.
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

const NamedItem* ReferenceTables::FindTaxon(std::int32_t number) const {
  return Find(taxa_, number);
}

const NamedItem* ReferenceTables::FindFamily(std::int32_t number) const {
  return Find(families_, number);
}

const std::string* ReferenceTables::FindMethod(std::int32_t number) const {
  return Find(methods_, number);
}

const std::string* ReferenceTables::FindBone(std::int32_t number) const {
  return Find(bones_, number);
}

const std::string* ReferenceTables::FindSpace(std::string_view code, std::int32_t number) const {
  // A code longer than kSpaceCodeWidth is answered as having no record and is never packed.
  if (code.size() > kSpaceCodeWidth) return nullptr;
  return Find(spaces_, CodeKey{PackSpaceCode(code), number});
}

const std::string* ReferenceTables::FindContext(std::string_view code,
                                                std::int32_t layerNumber) const {
  if (code.size() > kSpaceCodeWidth) return nullptr;
  return Find(contexts_, CodeKey{PackSpaceCode(code), layerNumber});
}

const SiteItem* ReferenceTables::FindSite(std::string_view spaceCode) const {
  // A stored -1 is an answer too and ends the look-up without a search. Only a code that no space
  // record has, or one too long to pack, is matched against the sites on each call.
  if (spaceCode.size() <= kSpaceCodeWidth) {
    const auto known = siteOfSpaceCode_.find(PackSpaceCode(spaceCode));
    if (known != siteOfSpaceCode_.end())
      return known->second < 0 ? nullptr : &sites_[known->second];
  }
  return SearchSite(spaceCode);
}

const SiteItem* ReferenceTables::SearchSite(std::string_view spaceCode) const {
  const std::ptrdiff_t site = SiteOfSpace(
      siteCodes_, spaceCode, [](const std::string& code) -> std::string_view { return code; });
  return site < 0 ? nullptr : &sites_[static_cast<std::size_t>(site)];
}
