// The program, the export and the checker name the same site for an entry (or none): the
// program counts the entry's bag number there, the review and a label name the site the
// region's catalogue gives, the export puts the site in the entry's site columns, and the
// checker weighs the bag number against that site's counter.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "capture/UsedBagNumbers.h"
#include "refdata/EntryLine.h"
#include "refdata/RegionCatalogue.h"
#include "tests/support/RegionFixture.h"
#include "tools/EntryNames.h"
#include "tools/ReferenceTables.h"
#include "tools/RegionCheck.h"
#include "tools/RegionFiles.h"

namespace {

constexpr std::int32_t kWidth = 40;
constexpr std::int32_t kCounter = 10;

struct Site {
  std::int32_t number;
  const char* code;  // as it stands in columns 7 to 10
  const char* name;
  const char* shown;  // the code as the export and the checker show it
};

const std::vector<Site> kSites = {
    {1, " OTP", "Otter Point", "OTP"},
    {2, "KE  ", "Kelp Cove", "KE"},
    {3, "WN1 ", "Waikanae", "WN1"},
    {4, "WN12", "Waikanae North", "WN12"},
};

struct EntryCase {
  const char* name;
  const char* spaceCode;
  std::int32_t site;  // its number; 0 for none
};

const std::vector<EntryCase> kEntries = {
    {"a site code that does not start in its column", "OTP1", 0},
    {"a site code with trailing blanks", "KE01", 2},
    {"the shorter of two codes, one a prefix of the other", "WN1X", 3},
    {"the longer of two codes, one a prefix of the other", "WN12A", 4},
    {"a space code that no site's code begins", "ZZ9", 0},
};

// Each entry's bag number, above every site's counter so that the checker weighs it.
std::int32_t BagOf(std::size_t entry) { return 50 + static_cast<std::int32_t>(entry); }

const Site* SiteNumbered(std::int32_t number) {
  for (const Site& site : kSites) {
    if (site.number == number) return &site;
  }
  return nullptr;
}

class SiteOfEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    region.FillRecordedRegion(kWidth);
    std::vector<std::string>& bag = region.files["BAG.DAT"];
    bag = {"Sites", std::to_string(kSites.size())};
    for (const Site& site : kSites)
      bag.push_back(SiteLine(site.number, site.code, site.name, kCounter, kWidth));
    std::vector<std::string>& equiv = region.files["EQUIV.DAT"];
    equiv = {"Spaces", std::to_string(kEntries.size())};
    std::vector<std::string>& base = region.files["BASE.DAT"];
    base.clear();
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
      equiv.insert(equiv.end(),
                   {SpaceLine(1, kEntries[i].spaceCode, "Unit"), "1", LayerLine(1, "Ash", kWidth)});
      base.push_back(EntryText(kEntries[i].spaceCode, 1, 1, 1, 1, 101, BagOf(i)));
    }
    region.WriteFiles();
  }

  // The code the checker names for the entry on line (from 1) of BASE.DAT, when it names one.
  std::optional<std::string> CheckerSite(const std::vector<Finding>& findings,
                                         std::int64_t line) const {
    const std::string bag = std::to_string(BagOf(static_cast<std::size_t>(line - 1)));
    const std::string before = "bag number " + bag + " of site \"";
    for (const Finding& finding : findings) {
      if (finding.line != line || finding.text.rfind(before, 0) != 0) continue;
      const std::size_t end = finding.text.find("\" is at or above", before.size());
      if (end != std::string::npos) return finding.text.substr(before.size(), end - before.size());
    }
    return std::nullopt;
  }

  RegionFixture region;
  const RegionFiles files{region.DataDirectory(), "PAC", kWidth};
};

TEST_F(SiteOfEntryTest, TheProgramTheCatalogueTheExportAndTheCheckerNameOneSite) {
  std::optional<UsedBagNumbers> used =
      UsedBagNumbers::ForBagFile(region.FilePath("BAG.DAT"), kWidth);
  ASSERT_TRUE(used);
  ASSERT_TRUE(used->NoteDatabase(region.FilePath("BASE.DAT")));
  std::string error;
  const std::optional<ReferenceTables> tables = ReferenceTables::Load(files, &error);
  ASSERT_TRUE(tables) << error;
  EntryNames names(*tables, TextCoding::Utf8);
  std::optional<RegionCatalogue::Problem> problem;
  const RegionCatalogue catalogue = RegionCatalogue::Read(
      [&](std::string_view name) { return TextReader(region.FilePath(std::string(name))); }, kWidth,
      {RegionFile::Sites}, RegionCatalogue::Keep::EveryRecord, &problem);
  ASSERT_FALSE(problem);
  std::ostringstream progress;
  const std::vector<Finding> findings = RegionCheck(files, progress).Run();

  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    const EntryCase& c = kEntries[i];
    SCOPED_TRACE(c.name);
    const Site* expected = SiteNumbered(c.site);
    // The program: the site whose bag numbers in use hold the entry's.
    const int index = used->SiteOf(c.spaceCode);
    EXPECT_EQ(index < 0 ? 0 : used->Sites()[static_cast<std::size_t>(index)].number, c.site);
    if (expected != nullptr) {
      EXPECT_EQ(used->Highest(expected->code), BagOf(i));
    }
    // The catalogue: the site the review shows and a label prints.
    const SiteItem* listed = catalogue.SiteOf(c.spaceCode);
    EXPECT_EQ(listed == nullptr ? 0 : listed->number, c.site);
    // The export: the entry's first two columns, the site's code and name.
    const std::optional<EntryLine> entry = ParseEntryLine(region.files["BASE.DAT"][i]);
    ASSERT_TRUE(entry);
    const std::string place(names.Of(*entry).place);
    const std::string siteColumns =
        expected == nullptr ? "," : std::string(expected->shown) + "," + expected->name;
    EXPECT_EQ(place.substr(0, siteColumns.size() + 1), siteColumns + ",") << place;
    // The checker: the site whose counter the entry's bag number is at or above.
    const std::optional<std::string> checked =
        CheckerSite(findings, static_cast<std::int64_t>(i) + 1);
    EXPECT_EQ(checked,
              expected == nullptr ? std::nullopt : std::optional<std::string>(expected->shown));
  }
  // No entry is counted at the site whose code does not start in its column.
  EXPECT_EQ(used->Highest(" OTP"), 0);
}

}  // namespace
