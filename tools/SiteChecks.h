#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "refdata/Item.h"
#include "tools/Findings.h"
#include "tools/RecordChecks.h"
#include "tools/RegionFiles.h"

/// A site's next bag number, as the entries of BASE.DAT are checked against it.
struct SiteCounter {
  /// The site code without the blanks around it, as findings name it.
  std::string code;
  std::int32_t bagNumber = 0;
  /// Its line in BAG.DAT.
  std::int64_t line = 0;
};

/// A bag number at a site (an index of SiteChecks::Codes) as one key.
inline std::uint64_t SiteBagKey(std::int64_t site, std::int32_t bagNumber) {
  return (static_cast<std::uint64_t>(site) << 32) | static_cast<std::uint32_t>(bagNumber);
}

/// BAG.DAT: its framing and its sites by their columns (numbers running into the code, codes
/// longer than their columns, numbers with which a save is refused, duplicate numbers, a site's
/// number and code on two lines, a code shared by two site numbers) and each bag number, with
/// whether the rewrite after a save finds it. Then what the other files' checks ask of the
/// sites: their codes, their counters, and the site a space code belongs to. Read once.
class SiteChecks {
 public:
  /// With WidthColumns::Skip (NameWidth known to be wrong) the bag numbers, which stand after
  /// the names, are not checked and no counter is kept.
  SiteChecks(FileFindings& findings, const RegionFiles& region, std::ostream& progressOut,
             WidthColumns columns)
      : findings_(findings),
        region_(region),
        progressOut_(progressOut),
        widthColumns_(columns == WidthColumns::Check) {}

  /// Checks the file.
  void Run();

  /// True when the file was read.
  bool Read() const { return read_; }
  /// Each site's code as it stands (Bag::Code), in file order.
  const std::vector<std::string>& Codes() const { return codes_; }
  /// Each site's counter, in file order (an index of Codes is one here); empty when the bag
  /// numbers were not checked.
  const std::vector<SiteCounter>& Counters() const { return counters_; }
  /// The index in Codes of the site spaceCode belongs to, by refdata's SiteOfSpace, as the
  /// program counts the bag numbers in use; -1 for none. Each code is looked up once.
  std::int64_t SiteOf(std::string_view spaceCode);
  /// The file's path.
  const std::string& Path() const { return findings_.Path(); }

 private:
  // The first two lines of one site number and code.
  struct SiteLines {
    std::int64_t first = 0;
    std::int64_t second = 0;
  };

  void CheckSite(const Bag& site, const std::string& asRead, std::int64_t line);
  void CheckSiteKey(const Bag& site, std::int64_t line);
  void CheckBagNumber(const Bag& site, const std::string& asRead, std::int64_t line);
  void CheckBagRewrite(const Bag& site, const std::string& asRead, std::int64_t line);

  FileFindings& findings_;
  const RegionFiles& region_;
  std::ostream& progressOut_;
  const bool widthColumns_;

  FirstLines siteNumbers_;
  std::map<std::string, std::int64_t> siteCodes_;
  std::map<std::pair<std::int32_t, std::string>, SiteLines> siteLines_;
  bool read_ = false;
  std::vector<std::string> codes_;
  std::vector<SiteCounter> counters_;
  std::unordered_map<std::string, std::int64_t> siteOfSpace_;
};
