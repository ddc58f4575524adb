#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refdata/EntryLine.h"
#include "refdata/RegionCatalogue.h"

/// The names the form shows for an entry's numbers, read once from the region's files (a
/// RegionCatalogue) so that a review resolves each row it shows without reading them again:
/// taxa (FISH.DAT), bones (ANAT.DAT), each space's contexts (EQUIV.DAT) and the sites (BAG.DAT).
class ReviewNames {
 public:
  /// Opens a region file by its name ("FISH.DAT").
  using OpenFile = RegionCatalogue::OpenFile;

  /// Reads the four files, their records nameWidth wide; nothing when one cannot be opened,
  /// and then missing names it.
  static std::optional<ReviewNames> Read(const OpenFile& open, std::int32_t nameWidth,
                                         std::string* missing);

  /// In file order, as the form's lists hold them.
  const std::vector<NamedItem>& Taxa() const { return catalogue_.Taxa(); }
  const std::vector<NamedItem>& Bones() const { return catalogue_.Bones(); }
  /// The contexts of every space whose code is spaceCode (blanks around it left out), in file
  /// order, as the form lists them for such a space.
  std::vector<NamedItem> LayersOf(std::string_view spaceCode) const {
    return catalogue_.ContextsOf(spaceCode);
  }

  /// The name of a number, blanks around it left out; empty when the list does not hold it.
  std::string TaxonName(std::int32_t number) const;
  std::string BoneName(std::int32_t number) const;
  std::string LayerName(std::string_view spaceCode, std::int32_t number) const;
  /// The site the space code belongs to (SiteOfSpace: the longest site code it begins with), as
  /// its number, code and name (blanks around the name left out); nothing when none.
  struct Site {
    std::int32_t number = 0;
    std::string code;
    std::string name;
  };
  std::optional<Site> SiteOf(std::string_view spaceCode) const;

 private:
  explicit ReviewNames(RegionCatalogue catalogue) : catalogue_(std::move(catalogue)) {}

  RegionCatalogue catalogue_;
};

/// One row of the review's list: bag number, space code, context, number of bones, bone and
/// taxon, with the names resolved; a line that is not an entry is shown as it stands.
std::string ReviewRowText(std::string_view line, const ReviewNames& names);
