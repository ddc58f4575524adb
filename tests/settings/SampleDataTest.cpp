// The sample region under sample/ must read the way it is meant to: every count matches its
// lines, every column gives the intended field, the keys between the files meet, and the
// profile's remembered selections point at records that exist and it names the sample's lab.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/files/TextReader.h"
#include "platform/profile/ProfileStore.h"
#include "refdata/Item.h"
#include "refdata/NameWidth.h"
#include "refdata/ReadingRules.h"
#include "refdata/RegionFile.h"
#include "refdata/SiteWalk.h"
#include "refdata/SpaceWalk.h"
#include "settings/SettingsFile.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::string_literals;

// Comes in as a macro, so the build has to define it.
const std::string kSample = BONARIX_SAMPLE_DIR;

struct SpaceBlock {
  Space space;
  std::vector<Layer> layers;
};

// One region's reference files as the program's readers walk them.
struct RegionFiles {
  std::vector<Fish> fishes;
  std::vector<Bone> bones;
  std::vector<Family> families;
  std::vector<CatchMethod> methods;
  std::vector<SpaceBlock> spaces;
  std::vector<Bag> sites;
  // siteLines[i] is the text sites[i] was read from, without its line end; one callback fills
  // both, which keeps the indexes in step.
  std::vector<std::string> siteLines;
  std::vector<std::string> entries;
};

// Puts nothing between directory, code and name, so the directory in the profile has to bring its
// own slash: "PAC=Pacific coast,pacific/" leads to pacific/PACFISH.DAT.
std::string RegionPath(const Region& region, const std::string& name) {
  return kSample + "/" + region.Directory() + region.Code() + name;
}

// Reads a catalogue file by its rule and checks that its count is exactly its number of lines.
template <class Record>
std::vector<Record> ReadCatalogue(const std::string& path) {
  std::vector<Record> records;
  TextReader reader(path);
  EXPECT_TRUE(reader.IsOpen()) << path;
  // Has to be read before the walk, because the count stands in front of the records and the
  // reader only moves forward.
  const std::int32_t count = ReadRecordCount(reader);
  EXPECT_EQ(WalkCatalogue<Record>(reader, count, kDefaultNameWidth,
                                  [&](const Record& r) {
                                    records.push_back(r);
                                    return Walk::Continue;
                                  }),
            WalkEnd::CountDone)
      << path;
  // CountDone shows that the file has no fewer lines than its count; a null here shows that it has
  // no more.
  EXPECT_EQ(reader.ReadLine(), nullptr) << path << ": lines beyond the count";
  return records;
}

// Failures are recorded with EXPECT, as the ASSERT macros can only be used in functions that
// return nothing. Reading therefore goes on after a failure, and the lists may come back short.
RegionFiles ReadRegion(const Region& region) {
  RegionFiles files;
  files.fishes = ReadCatalogue<Fish>(RegionPath(region, "FISH.DAT"));
  files.bones = ReadCatalogue<Bone>(RegionPath(region, "ANAT.DAT"));
  files.families = ReadCatalogue<Family>(RegionPath(region, "TAX.DAT"));
  files.methods = ReadCatalogue<CatchMethod>(RegionPath(region, "CATCH.DAT"));

  TextReader equiv(RegionPath(region, "EQUIV.DAT"));
  EXPECT_TRUE(equiv.IsOpen());
  const WalkEnd spacesEnd = WalkSpaces(
      equiv, ReadRecordCount(equiv), kDefaultNameWidth,
      [&](const Space& space) {
        // The block has to be added before its layers arrive, since the layer callback puts each
        // layer into the last block.
        files.spaces.push_back(SpaceBlock{space, {}});
        return SpaceAction::ReadLayers;
      },
      [&](const Layer& layer) { files.spaces.back().layers.push_back(layer); });
  EXPECT_EQ(spacesEnd, WalkEnd::CountDone);
  EXPECT_EQ(equiv.ReadLine(), nullptr) << "EQUIV.DAT: lines beyond the count";

  TextReader bag(RegionPath(region, "BAG.DAT"));
  EXPECT_TRUE(bag.IsOpen());
  // The lines are asked for without their ends because BagNumbersAdvanceInPlace puts "\r\n" back
  // on itself.
  EXPECT_EQ(WalkSites(bag, ReadRecordCount(bag), kDefaultNameWidth, SiteLine::Stripped,
                      [&](const Bag& site, char* line) {
                        files.sites.push_back(site);
                        files.siteLines.push_back(line);
                        return Walk::Continue;
                      }),
            WalkEnd::CountDone);
  EXPECT_EQ(bag.ReadLine(), nullptr) << "BAG.DAT: lines beyond the count";

  TextReader base(RegionPath(region, "BASE.DAT"));
  EXPECT_TRUE(base.IsOpen());
  // This file has no count in front, so the lines are read until there are none left.
  while (char* line = base.ReadLine()) {
    StripLineEnd(line);
    files.entries.push_back(line);
  }
  return files;
}

// Returns the first match or null. The pointer leads into the vector passed in, so it holds only
// as long as that vector lives and is not changed.
template <class Record>
const Record* ByNumber(const std::vector<Record>& records, std::int32_t number) {
  const auto found = std::find_if(records.begin(), records.end(),
                                  [&](const Record& r) { return r.Number() == number; });
  return found == records.end() ? nullptr : &*found;
}

// Does the same as ByNumber for blocks, whose number sits one level down in their space.
const SpaceBlock* SpaceByNumber(const RegionFiles& files, std::int32_t number) {
  for (const SpaceBlock& block : files.spaces) {
    if (block.space.Number() == number) return &block;
  }
  return nullptr;
}

std::string Trimmed(std::string text) {
  // For "cod  " the last other character is at 2, so everything from 3 on goes. A text of blanks
  // alone gives npos, and npos + 1 wraps round to 0, which leaves an empty string.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

template <class Record>
void ExpectUniqueNumbers(const std::vector<Record>& records, const char* what) {
  std::set<std::int32_t> seen;
  for (const Record& r : records) {
    EXPECT_GT(r.Number(), 0) << what << ": " << r.Line();
    // insert tells through second whether the number was new, so a repeated one fails at its
    // second record.
    EXPECT_TRUE(seen.insert(r.Number()).second) << what << " number twice: " << r.Number();
  }
}

struct SampleRegion {
  const char* code;
  std::string line;  // code=value as the profile's [Regions] gives it
  size_t fishes, bones, families, methods, spaces, sites, entries;
  // One taxon looked up through its family to its catching method, by name.
  std::int32_t taxon;
  const char* taxonName;
  const char* familyName;
  const char* methodName;
};

void PrintTo(const SampleRegion& r, std::ostream* os) { *os << r.code; }

// The seven counts stand in the order of the struct: for PAC 32 fishes, 22 bones, 20 families, 5
// methods, 5 spaces, 2 sites and 8 entries, followed by the taxon number 302 and the names it must
// lead to.
const SampleRegion kRegions[] = {
    {"PAC", "PAC=Pacific coast,pacific/", 32, 22, 20, 5, 5, 2, 8, 302,
     "Oncorhynchus kisutch, coho salmon", "Salmonidae", "Trapping and weirs"},
    {"ATL", "ATL=Atlantic shore,atlantic/", 15, 11, 10, 4, 3, 2, 3, 411,
     "Gadus morhua, Atlantic cod", "Gadidae", "Line fishing (hook and line)"},
};

class SampleData : public testing::TestWithParam<SampleRegion> {
 protected:
  void SetUp() override {
    // Must come before ReadRegion, which builds its paths from the region's directory and code.
    region.Parse(GetParam().line.c_str(), kDefaultNameWidth);
    files = ReadRegion(region);
  }
  Region region;
  RegionFiles files;
};

TEST_P(SampleData, CountsMatchTheLines) {
  const SampleRegion& r = GetParam();
  EXPECT_EQ(files.fishes.size(), r.fishes);
  EXPECT_EQ(files.bones.size(), r.bones);
  EXPECT_EQ(files.families.size(), r.families);
  EXPECT_EQ(files.methods.size(), r.methods);
  EXPECT_EQ(files.spaces.size(), r.spaces);
  EXPECT_EQ(files.sites.size(), r.sites);
  EXPECT_EQ(files.entries.size(), r.entries);
}

TEST_P(SampleData, EveryFileHasCrLfLineEnds) {
  for (const char* name :
       {"FISH.DAT", "ANAT.DAT", "TAX.DAT", "CATCH.DAT", "EQUIV.DAT", "BAG.DAT", "BASE.DAT"}) {
    // Opened in binary mode, since text mode on Windows would turn "\r\n" into "\n" and hide what
    // is checked here.
    FILE* file = std::fopen(RegionPath(region, name).c_str(), "rb");
    ASSERT_NE(file, nullptr) << name;
    int previous = 0;
    int c = 0;
    size_t lineFeeds = 0;
    while ((c = std::fgetc(file)) != EOF) {
      if (c == '\n') {
        EXPECT_EQ(previous, '\r') << name << " line " << lineFeeds + 1;
        ++lineFeeds;
      }
      previous = c;
    }
    std::fclose(file);
    // After the loop previous holds the last byte of the file. For an empty file it is still 0, so
    // that fails as well.
    EXPECT_EQ(previous, '\n') << name << " ends inside a line";
  }
}

TEST_P(SampleData, NamesAndNumbersComeOutOfTheirColumns) {
  const SampleRegion& r = GetParam();
  const Fish* fish = ByNumber(files.fishes, r.taxon);
  ASSERT_NE(fish, nullptr);
  // The name keeps the blanks that fill its column, so its size is the full width of 40 and it has
  // to be trimmed before it is compared.
  EXPECT_EQ(fish->Name().size(), 40u);
  EXPECT_EQ(Trimmed(fish->Name()), r.taxonName);
  // Follows the keys from one file to the next, from the taxon to its family and from there to the
  // catching method. A column read at the wrong place would break the chain or end at another
  // name.
  const Family* family = ByNumber(files.families, fish->FamilyNumber());
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(Trimmed(family->Name()), r.familyName);
  const CatchMethod* method = ByNumber(files.methods, family->CatchMethodNumber());
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(Trimmed(method->Name()), r.methodName);

  for (const Bone& bone : files.bones) {
    EXPECT_NE(bone.Name(), "") << bone.Line();
    // A blank in front would show that the name column was read from the wrong place.
    EXPECT_NE(bone.Name().front(), ' ') << bone.Line();
  }
  for (const Bag& site : files.sites) {
    EXPECT_EQ(std::strlen(site.Code()), 4u);
    EXPECT_EQ(std::string(site.Code()).find(' '), std::string::npos) << site.Line();
    EXPECT_NE(Trimmed(site.Name()), "") << site.Line();
  }
}

TEST_P(SampleData, KeysBetweenTheFilesMeet) {
  ExpectUniqueNumbers(files.fishes, "taxon");
  ExpectUniqueNumbers(files.bones, "bone");
  ExpectUniqueNumbers(files.families, "family");
  ExpectUniqueNumbers(files.methods, "catching method");
  ExpectUniqueNumbers(files.sites, "site");
  for (const Fish& fish : files.fishes) {
    EXPECT_NE(ByNumber(files.families, fish.FamilyNumber()), nullptr) << fish.Line();
  }
  for (const Family& family : files.families) {
    EXPECT_NE(ByNumber(files.methods, family.CatchMethodNumber()), nullptr) << family.Line();
  }
  std::set<std::int32_t> spaceNumbers;
  for (const SpaceBlock& block : files.spaces) {
    // Checked here and not through ExpectUniqueNumbers, because the spaces sit inside their blocks
    // and have no Number of their own at that level.
    EXPECT_TRUE(spaceNumbers.insert(block.space.Number()).second) << block.space.Line();
    EXPECT_EQ(block.space.CodeOffset(), 0) << block.space.Line();
    const std::string code = block.space.Code();
    // A blank inside the code would also cut short the %7s with which the entries are read.
    EXPECT_EQ(code.find(' '), std::string::npos) << "space code of 7 characters: " << code;
    EXPECT_TRUE(std::any_of(files.sites.begin(), files.sites.end(),
                            [&](const Bag& site) { return code.compare(0, 4, site.Code()) == 0; }))
        << "space code begins with no site's code: " << code;
    EXPECT_FALSE(block.layers.empty()) << code;
    // Called for one block at a time, so layer numbers need to differ only within their space and
    // may recur in another.
    ExpectUniqueNumbers(block.layers, "layer");
  }
}

// The bag advance finds the number only within the first W + 20 characters of the line.
TEST_P(SampleData, BagNumbersAdvanceInPlace) {
  for (size_t i = 0; i < files.sites.size(); ++i) {
    std::string line = files.siteLines[i] + "\r\n";
    const size_t lastDigit = line.find_last_of("0123456789");
    // W is the name width of 40, so the first 60 characters count and the last digit may stand at
    // index 59 at most.
    EXPECT_LE(lastDigit, 59u) << line;
    // A copy, so that the record in files keeps its old number for the other checks.
    Bag site = files.sites[i];
    ASSERT_GT(site.BagNumber(), 0);
    const std::int32_t next = site.NextBagNumber();
    site.WriteBagNumber(line.data());
    // The number is written into the existing line, which must not grow or shrink; the 2 are the
    // "\r\n" added above.
    EXPECT_EQ(line.size(), files.siteLines[i].size() + 2);
    Bag reread;
    reread.Parse(line.c_str(), kDefaultNameWidth);
    // Reads the changed line afresh, which shows that the new number stands where the parser looks
    // for it. The check after it shows that the site's own number was not overwritten.
    EXPECT_EQ(reread.BagNumber(), next) << line;
    EXPECT_EQ(reread.Number(), files.sites[i].Number());
  }
}

TEST_P(SampleData, EntriesAreProgramLinesThatPointAtRecords) {
  for (const std::string& entry : files.entries) {
    // Room for the seven characters %7s may store and the NUL behind them.
    char code[8] = {};
    int space = 0, layer = 0, bone = 0, count = 0, taxon = 0;
    long bag = 0;
    ASSERT_EQ(std::sscanf(entry.c_str(), "%7s %d %d %d %d %d %ld", code, &space, &layer, &bone,
                          &count, &taxon, &bag),
              7)
        << entry;
    char written[100];
    // Writes the values back in fixed columns and compares whole lines, which catches what sscanf
    // lets pass, such as wrong padding: 302 has to stand as two blanks and three digits. Even the
    // longest int and long values fit into the 100 characters.
    std::snprintf(written, sizeof written, "%.7s %5d %5d %5d %5d %5d %5ld", code, space, layer,
                  bone, count, taxon, bag);
    EXPECT_EQ(entry, written);

    const SpaceBlock* block = SpaceByNumber(files, space);
    ASSERT_NE(block, nullptr) << entry;
    // The entry holds both the code and the number of its space, and the two must name the same
    // one.
    EXPECT_STREQ(block->space.Code(), code) << entry;
    // Looked up in the entry's own space, as a layer number means nothing without it.
    EXPECT_NE(ByNumber(block->layers, layer), nullptr) << entry;
    EXPECT_NE(ByNumber(files.bones, bone), nullptr) << entry;
    EXPECT_NE(ByNumber(files.fishes, taxon), nullptr) << entry;
    EXPECT_GT(count, 0) << entry;
    const auto site = std::find_if(files.sites.begin(), files.sites.end(), [&](const Bag& s) {
      // An entry has no site number; its site is found through the first four characters of the
      // space code.
      return std::strncmp(code, s.Code(), 4) == 0;
    });
    ASSERT_NE(site, files.sites.end()) << entry;
    // Strictly below: an entry with the very number its site line now holds would fail.
    EXPECT_LT(bag, site->BagNumber()) << "bag not yet given at its site: " << entry;
  }
}

INSTANTIATE_TEST_SUITE_P(Regions, SampleData, testing::ValuesIn(kRegions),
                         [](const testing::TestParamInfo<SampleRegion>& test) {
                           // Becomes part of the test's name, for which the framework takes only
                           // letters, digits and underscores.
                           return std::string(test.param.code);
                         });

TEST(SampleProfile, ListsBothRegionsAndRemembersExistingRecords) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  // Works on a copy, so that a reader that wrote to its file would be found out by the comparison
  // below and would leave the sample as it is.
  std::filesystem::copy_file(kSample + "/BONARIX.RUV", dir.File("BONARIX.RUV"));
  const std::string before = dir.Take("BONARIX.RUV");
  const SettingsFile profile(dir.File("BONARIX.RUV"));

  EXPECT_EQ(profile.ReadNameWidth(), 40);
  // Each key ends with a NUL and one more closes the list. The s suffix is needed, as a plain
  // literal would end at the first NUL and compare as "PAC" alone.
  EXPECT_EQ(ProfileStore(dir.File("BONARIX.RUV")).ListKeys("Regions", 2048), "PAC\0ATL\0\0"s);
  const Settings s = profile.Read();
  EXPECT_EQ(dir.Take("BONARIX.RUV"), before) << "reading the sample changes nothing";
  EXPECT_EQ(s.RegionLine, kRegions[0].line);
  // The sample's own made-up lab, as the guide's pictures show it.
  EXPECT_EQ(s.Institution, "Northmere University, Department of Archaeology");
  EXPECT_EQ(s.Laboratory, "Laboratory of Coastal Archaeozoology");

  Region region;
  // Goes on from the remembered line itself, so the numbers below are looked up in the region the
  // profile would open.
  region.Parse(s.RegionLine.c_str(), kDefaultNameWidth);
  const RegionFiles files = ReadRegion(region);
  const Bag* site = ByNumber(files.sites, s.Last.SiteNo);
  ASSERT_NE(site, nullptr);
  const SpaceBlock* space = SpaceByNumber(files, s.Last.SpaceNo);
  ASSERT_NE(space, nullptr);
  // It is not enough that site and space both exist: the space must also belong to that site,
  // which its first four characters tell.
  EXPECT_EQ(std::strncmp(space->space.Code(), site->Code(), 4), 0);
  // Searched among the layers of the remembered space only, as the same number may stand for
  // another layer elsewhere.
  EXPECT_NE(ByNumber(space->layers, s.Last.LayerNo), nullptr);
  EXPECT_NE(ByNumber(files.fishes, s.Last.FishNo), nullptr);
  EXPECT_NE(ByNumber(files.bones, s.Last.BoneNo), nullptr);
  EXPECT_GT(s.Last.BonesCount, 0);
}

}  // namespace
