#include "tools/ReferenceTables.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/TextReader.h"
#include "refdata/Item.h"
#include "refdata/NameWidth.h"
#include "refdata/ReadingRules.h"
#include "refdata/SiteOfSpace.h"
#include "refdata/SiteWalk.h"
#include "refdata/SpaceWalk.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Trimmed(std::string_view text) { return std::string(TrimView(text)); }

// Reads one file of the region through the program's text reader, which holds one block and
// one line at a time whatever the file's size and its lines' length, and hands the reader and
// the file's record count to read; false, with error set, when the file cannot be opened (only a
// regular file is) or a read fails before its end, which is not taken for the end of the data.
template <class Read>
bool ReadRegionFile(const RegionFiles& region, const char* name, std::string* error, Read&& read) {
  const std::string path = region.Path(name);
  TextReader reader(path);
  if (!reader.IsOpen()) {
    if (error != nullptr) *error = region.OpenFailure(path, reader.OpenError());
    return false;
  }
  const std::int32_t count = ReadRecordCount(reader);
  read(reader, count);
  // The failed read closed the file and ended the data, and nothing the walk does after it sets
  // errno, so errno is still the read's.
  if (reader.ReadFailed()) {
    if (error != nullptr) *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// A catalogue file (rule A) into a map from number to what make gives of the record.
template <class Record, class Map, class Make>
bool ReadCatalogue(const RegionFiles& region, const char* name, std::string* error, Map& map, Make&& make) {
  return ReadRegionFile(region, name, error, [&](TextReader& reader, std::int32_t count) {
    WalkItems<Record>(reader, ReadingRule::A, count, region.NameWidth(), [&](const Record& record) {
      map.emplace(record.Number(), make(record));
      return Walk::Continue;
    });
  });
}

}  // namespace

std::size_t ReferenceTables::CodeKeyHash::operator()(const CodeKey& key) const {
  return std::hash<std::uint64_t>()(key.code * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(key.number));
}

std::uint64_t ReferenceTables::PackCode(std::string_view code) {
  const std::size_t size = std::min<std::size_t>(code.size(), 7);
  std::uint64_t packed = static_cast<std::uint64_t>(size) << 56;
  for (std::size_t i = 0; i < size; ++i) packed |= std::uint64_t{static_cast<unsigned char>(code[i])} << (8 * i);
  return packed;
}

std::optional<ReferenceTables> ReferenceTables::Load(const RegionFiles& region, std::string* error) {
  ReferenceTables tables;
  const bool catalogues =
      ReadCatalogue<Fish>(region, "FISH.DAT", error, tables.taxa_,
                          [](const Fish& fish) { return TaxonName{Trimmed(fish.Name()), fish.FamilyNumber()}; }) &&
      ReadCatalogue<Bone>(region, "ANAT.DAT", error, tables.bones_,
                          [](const Bone& bone) { return Trimmed(bone.Name()); }) &&
      ReadCatalogue<Family>(
          region, "TAX.DAT", error, tables.families_,
          [](const Family& family) { return FamilyName{Trimmed(family.Name()), family.CatchMethodNumber()}; }) &&
      ReadCatalogue<CatchMethod>(region, "CATCH.DAT", error, tables.methods_,
                                 [](const CatchMethod& method) { return Trimmed(method.Name()); });
  if (!catalogues) return std::nullopt;

  const bool sites = ReadRegionFile(region, "BAG.DAT", error, [&](TextReader& reader, std::int32_t count) {
    WalkSites(reader, count, region.NameWidth(), SiteLine::Stripped, [&](const Bag& site, char*) {
      tables.sites_.push_back(SiteName{Trimmed(site.Code()), Trimmed(site.Name()), site.Number(), site.BagNumber()});
      tables.siteCodes_.emplace_back(site.Code());
      return Walk::Continue;
    });
  });
  if (!sites) return std::nullopt;

  std::uint64_t blockCode = 0;
  std::string blockCodeText;
  const bool spaces = ReadRegionFile(region, "EQUIV.DAT", error, [&](TextReader& reader, std::int32_t count) {
    WalkSpaces(
        reader, count, region.NameWidth(),
        [&](const Space& space) {
          const std::string_view code = TrimView(space.Code());
          blockCode = PackCode(code);
          if (tables.spaces_.emplace(CodeKey{blockCode, space.Number()}, Trimmed(space.FullName())).second) {
            tables.spaceList_.push_back(CodedName{std::string(code), space.Number(), Trimmed(space.FullName())});
          }
          blockCodeText = code;
          if (tables.siteOfSpaceCode_.count(blockCode) == 0) {
            const SiteName* site = tables.SearchSite(code);
            tables.siteOfSpaceCode_.emplace(
                blockCode, site == nullptr ? -1 : static_cast<std::int32_t>(site - tables.sites_.data()));
          }
          return SpaceAction::ReadLayers;
        },
        [&](const Layer& layer) {
          if (tables.contexts_.emplace(CodeKey{blockCode, layer.Number()}, Trimmed(layer.Name())).second) {
            tables.contextList_.push_back(CodedName{blockCodeText, layer.Number(), Trimmed(layer.Name())});
          }
        });
  });
  if (!spaces) return std::nullopt;
  return tables;
}

namespace {

template <class Map>
const typename Map::mapped_type* Find(const Map& map, const typename Map::key_type& key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

const TaxonName* ReferenceTables::FindTaxon(std::int32_t number) const { return Find(taxa_, number); }

const FamilyName* ReferenceTables::FindFamily(std::int32_t number) const { return Find(families_, number); }

const std::string* ReferenceTables::FindMethod(std::int32_t number) const { return Find(methods_, number); }

const std::string* ReferenceTables::FindBone(std::int32_t number) const { return Find(bones_, number); }

const std::string* ReferenceTables::FindSpace(std::string_view code, std::int32_t number) const {
  if (code.size() > 7) return nullptr;
  return Find(spaces_, CodeKey{PackCode(code), number});
}

const std::string* ReferenceTables::FindContext(std::string_view code, std::int32_t layerNumber) const {
  if (code.size() > 7) return nullptr;
  return Find(contexts_, CodeKey{PackCode(code), layerNumber});
}

const SiteName* ReferenceTables::FindSite(std::string_view spaceCode) const {
  if (spaceCode.size() <= 7) {
    const auto known = siteOfSpaceCode_.find(PackCode(spaceCode));
    if (known != siteOfSpaceCode_.end()) return known->second < 0 ? nullptr : &sites_[known->second];
  }
  return SearchSite(spaceCode);
}

const SiteName* ReferenceTables::SearchSite(std::string_view spaceCode) const {
  const std::ptrdiff_t site =
      SiteOfSpace(siteCodes_, spaceCode, [](const std::string& code) -> std::string_view { return code; });
  return site < 0 ? nullptr : &sites_[static_cast<std::size_t>(site)];
}
