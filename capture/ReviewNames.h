#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/UsedBagNumbers.h"
#include "platform/files/TextReader.h"
#include "refdata/EntryLine.h"

/// A numbered name of a reference list, as its record gives it (blanks included).
struct NamedItem {
  std::int32_t number = 0;
  std::string name;
};

/// The names the form shows for an entry's numbers, read once from the region's files so that
/// a review resolves each row it shows without reading them again: taxa (FISH.DAT), bones
/// (ANAT.DAT), each space's contexts (EQUIV.DAT) and the sites (BAG.DAT).
class ReviewNames {
public:
  /// Opens a region file by its name ("FISH.DAT").
  using OpenFile = std::function<TextReader(std::string_view name)>;

  /// Reads the four files, their records nameWidth wide; nothing when one cannot be opened,
  /// and then missing names it.
  static std::optional<ReviewNames> Read(const OpenFile& open, std::int32_t nameWidth,
                                         std::string* missing);

  /// In file order, as the form's lists hold them.
  const std::vector<NamedItem>& Taxa() const { return taxa_; }
  const std::vector<NamedItem>& Bones() const { return bones_; }
  /// The contexts of every space whose code is spaceCode (blanks around it left out), in file
  /// order, as the form lists them for such a space.
  std::vector<NamedItem> LayersOf(std::string_view spaceCode) const;

  /// The name of a number, blanks around it left out; empty when the list does not hold it.
  std::string TaxonName(std::int32_t number) const;
  std::string BoneName(std::int32_t number) const;
  std::string LayerName(std::string_view spaceCode, std::int32_t number) const;
  /// The site the space code belongs to (the longest site code it begins with), as its
  /// number, code and name (blanks around the name left out); nothing when none.
  struct Site {
    std::int32_t number = 0;
    std::string code;
    std::string name;
  };
  std::optional<Site> SiteOf(std::string_view spaceCode) const;

private:
  ReviewNames() = default;

  std::vector<NamedItem> taxa_;
  std::vector<NamedItem> bones_;
  std::map<std::string, std::vector<NamedItem>, std::less<>> layers_;  // by trimmed space code
  std::vector<std::string> siteNames_;                                  // as sites_.Sites()
  std::optional<UsedBagNumbers> sites_;
};

/// The blanks around text left out.
std::string_view Trimmed(std::string_view text);

/// One row of the review's list: bag number, space code, context, number of bones, bone and
/// taxon, with the names resolved; a line that is not an entry is shown as it stands.
std::string ReviewRowText(std::string_view line, const ReviewNames& names);
