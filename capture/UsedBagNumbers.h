#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// One site line of BAG.DAT as the index knows it.
struct SiteKey {
  std::int32_t number = 0;  // Bag::Number
  std::string code;         // Bag::Code, as it stands
};

/// The highest bag number used at each site, from the entry lines of a region's database.
/// An entry belongs to the site whose code (trailing blanks left out) is the longest prefix of
/// the entry's space code (refdata's SiteOfSpace); an entry that no site's code begins is
/// nobody's. Sites that share a code share their entries, so each is told the highest of them.
class UsedBagNumbers {
 public:
  /// An index over sites, nothing used yet.
  explicit UsedBagNumbers(std::vector<SiteKey> sites);

  /// The index over the site lines of the bag file at bagPath (after its header and count,
  /// rule B, as every reader of BAG.DAT walks it, with the region's nameWidth); nothing when it
  /// cannot be opened.
  static std::optional<UsedBagNumbers> ForBagFile(std::string_view bagPath, std::int32_t nameWidth);

  /// Notes every entry line of the database file at basePath (up to a Ctrl-Z, as text mode
  /// reads it); false when it cannot be opened or read through, with what was read noted.
  bool NoteDatabase(std::string_view basePath);
  /// Notes one entry line (line end optional); a line that ParseEntryLine does not take as an
  /// entry, or whose space code belongs to no site, is left out.
  void NoteLine(std::string_view line);

  /// The highest bag number used at the site with this code (Bag::Code as it stands); 0 when
  /// none, or when no site of the index has that code.
  std::int32_t Highest(std::string_view siteCode) const;
  /// The site lines of the index, in file order.
  const std::vector<SiteKey>& Sites() const { return sites_; }
  /// Index into Sites() of the first site that the entry's space code belongs to; -1 for none.
  int SiteOf(std::string_view spaceCode) const;

 private:
  /// The slot of the shared code the space code belongs to (-1 for none), remembered per code.
  int SlotOf(std::string_view spaceCode);
  int LongestPrefixSlot(std::string_view spaceCode) const;
  int SiteOfSpaceCode(std::string_view spaceCode) const;

  std::vector<SiteKey> sites_;
  std::unordered_map<std::string, int> slotOfCode_;  // site code, trailing blanks left out
  std::vector<std::int32_t> highest_;                // per slot
  // Per space code seen, packed into one number (PackSpaceCode).
  std::unordered_map<std::uint64_t, int> slotOfSpaceCode_;
  std::uint64_t lastSpaceCode_ = ~std::uint64_t{0};
  int lastSlot_ = -1;
};
