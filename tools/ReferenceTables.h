#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "refdata/RegionCatalogue.h"
#include "tools/RegionFiles.h"

/// The names of one region's reference files as the export uses them, read once through the
/// program's RegionCatalogue: each file as a stream, by its reading rule, so that memory holds
/// the records kept and not the file (a long line or a large file costs time in proportion,
/// never memory: the catalogue keeps only the first record of each number, and its records go
/// once they are taken here). Where a number occurs twice, the first record counts, as in the
/// program's look-ups. The records are the catalogue's, their names and codes without the blanks
/// around them (a site's code too; its code as it stands is kept for the matching only); a
/// site's bagNumber is the bag number the program gives next there.
class ReferenceTables {
 public:
  /// Reads the six files of the region; nothing, with error set, when one cannot be opened or
  /// read (a directory where the file belongs, a read error).
  static std::optional<ReferenceTables> Load(const RegionFiles& region, std::string* error);

  /// Each gives nullptr when the file holds no record of that number.
  /// A taxon's parent is its family's number, a family's its catching method's.
  const NamedItem* FindTaxon(std::int32_t number) const;
  const NamedItem* FindFamily(std::int32_t number) const;
  const std::string* FindMethod(std::int32_t number) const;
  const std::string* FindBone(std::int32_t number) const;
  /// The name of the space with this code and number.
  const std::string* FindSpace(std::string_view code, std::int32_t number) const;
  /// The name of the context with this layer number among the layers of the spaces with this
  /// code (every block of that code, in file order).
  const std::string* FindContext(std::string_view code, std::int32_t layerNumber) const;
  /// The site the program counts an entry with this space code at (refdata's SiteOfSpace: the
  /// site whose code as it stands, trailing blanks left out, is the longest prefix of it, the
  /// first of several); nullptr for none. A site with an all-blank code begins every space code.
  const SiteItem* FindSite(std::string_view spaceCode) const;

  /// Every record kept, for loading them elsewhere: the maps by number, the sites, spaces and
  /// contexts in file order (a space or context of a code and number already seen left out).
  const std::unordered_map<std::int32_t, NamedItem>& Taxa() const { return taxa_; }
  const std::unordered_map<std::int32_t, NamedItem>& Families() const { return families_; }
  const std::unordered_map<std::int32_t, std::string>& Methods() const { return methods_; }
  const std::unordered_map<std::int32_t, std::string>& Bones() const { return bones_; }
  const std::vector<SiteItem>& Sites() const { return sites_; }
  const std::vector<CodedItem>& Spaces() const { return spaceList_; }
  const std::vector<CodedItem>& Contexts() const { return contextList_; }

 private:
  struct CodeKey {
    std::uint64_t code;
    std::int32_t number;
    bool operator==(const CodeKey& other) const {
      return code == other.code && number == other.number;
    }
  };
  struct CodeKeyHash {
    std::size_t operator()(const CodeKey& key) const;
  };

  // Every record of catalogue, its names and codes trimmed.
  void Take(const RegionCatalogue& catalogue);
  const SiteItem* SearchSite(std::string_view spaceCode) const;

  std::unordered_map<std::int32_t, NamedItem> taxa_;
  std::unordered_map<std::int32_t, NamedItem> families_;
  std::unordered_map<std::int32_t, std::string> methods_;
  std::unordered_map<std::int32_t, std::string> bones_;
  std::unordered_map<CodeKey, std::string, CodeKeyHash> spaces_;
  std::unordered_map<CodeKey, std::string, CodeKeyHash> contexts_;
  std::vector<SiteItem> sites_;
  // Each site's code as it stands in BAG.DAT, which entries are matched against (sites_' is the
  // one shown).
  std::vector<std::string> siteCodes_;
  std::vector<CodedItem> spaceList_;
  std::vector<CodedItem> contextList_;
  // The site of each space code of EQUIV.DAT (-1 for none), so that the usual look-up is one probe.
  std::unordered_map<std::uint64_t, std::int32_t> siteOfSpaceCode_;
};
