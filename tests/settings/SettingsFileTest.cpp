#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "settings/SettingsFile.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kRegions =
    "[Regions]\r\n"
    "PAC=Pacific coast,pacific/\r\n"
    "ATL=Atlantic shore,atlantic/\r\n";

std::string Profile(const std::string& fishesLines) {
  return "[Fishes]\r\n" + fishesLines + kRegions;
}

std::array<int, 9> Numbers(const Settings& s) {
  return {s.TextColour.Red, s.TextColour.Green, s.TextColour.Blue,
          s.BackColour.Red, s.BackColour.Green, s.BackColour.Blue,
          s.SelColour.Red,  s.SelColour.Green,  s.SelColour.Blue};
}

class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }

  Settings ReadFrom(const std::string& bytes) {
    dir.Put("BONARIX.RUV", bytes);
    return file.Read();
  }
  std::string Bytes() const { return dir.Take("BONARIX.RUV"); }

  TempDir dir;
  SettingsFile file{dir.File("BONARIX.RUV")};
};

struct ColourCase {
  const char* name;
  std::string fishesLines;
  std::array<int, 9> expected;
  std::string fishesAfter;  // the section as it must stand afterwards
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class SettingsColours : public SettingsFileTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(SettingsColours, TakesTheNineNumbersAndRewritesOnlyAnEmptyValue) {
  const ColourCase& c = GetParam();
  EXPECT_EQ(Numbers(ReadFrom(Profile(c.fishesLines))), c.expected);
  EXPECT_EQ(Bytes(), Profile(c.fishesAfter));
}

const std::array<int, 9> kDefaults = {255, 255, 0, 0, 0, 127, 0, 0, 63};
const std::string kDefaultLine = "BagColour=255,255,0,0,0,127,0,0,63\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsColours,
    testing::Values(ColourCase{"FewerNumbersKeepDefaults",
                               "BagColour=10 20 30\r\n",
                               {10, 20, 30, 0, 0, 127, 0, 0, 63},
                               "BagColour=10 20 30\r\n"},
                    ColourCase{"LowEightBitsWithSign",
                               "BagColour=300,-1\r\n",
                               {44, 255, 0, 0, 0, 127, 0, 0, 63},
                               "BagColour=300,-1\r\n"},
                    ColourCase{"AllNine",
                               "BagColour=1,2,3,4,5,6,7,8,9\r\n",
                               {1, 2, 3, 4, 5, 6, 7, 8, 9},
                               "BagColour=1,2,3,4,5,6,7,8,9\r\n"},
                    ColourCase{"TenthIgnored",
                               "BagColour=1,2,3,4,5,6,7,8,9,10\r\n",
                               {1, 2, 3, 4, 5, 6, 7, 8, 9},
                               "BagColour=1,2,3,4,5,6,7,8,9,10\r\n"},
                    ColourCase{"RunsOfSeparators",
                               "BagColour=,, 7 ,, ,+8,\r\n",
                               {7, 8, 0, 0, 0, 127, 0, 0, 63},
                               "BagColour=,, 7 ,, ,+8,\r\n"},
                    ColourCase{"TextGivesZero",
                               "BagColour=red,12green,5\r\n",
                               {0, 12, 5, 0, 0, 127, 0, 0, 63},
                               "BagColour=red,12green,5\r\n"},
                    ColourCase{"TabIsNoSeparator",
                               "BagColour=1\t2,3\r\n",
                               {1, 3, 0, 0, 0, 127, 0, 0, 63},
                               "BagColour=1\t2,3\r\n"},
                    ColourCase{"OnlySeparatorsIsNotEmpty", "BagColour=, ,\r\n", kDefaults,
                               "BagColour=, ,\r\n"},
                    ColourCase{"EmptyValueRewritten", "LastSite=1\r\nBagColour=\r\nLastSpace=2\r\n",
                               kDefaults, "LastSite=1\r\n" + kDefaultLine + "LastSpace=2\r\n"},
                    ColourCase{"BlankValueRewritten", "BagColour=   \r\n", kDefaults, kDefaultLine},
                    ColourCase{"MissingKeyAdded", "LastSite=1\r\n", kDefaults,
                               "LastSite=1\r\n" + kDefaultLine}),
    [](const testing::TestParamInfo<ColourCase>& test) { return test.param.name; });

struct RegionCase {
  const char* name;
  std::string fishesLines;
  std::string expectedLine;
  std::string expectedCode;
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class SettingsRegion : public SettingsFileTest, public testing::WithParamInterface<RegionCase> {};

TEST_P(SettingsRegion, JoinsTheCodeAndItsRegionsValue) {
  const RegionCase& c = GetParam();
  const Settings s = ReadFrom(Profile(kDefaultLine + c.fishesLines));
  EXPECT_EQ(s.RegionLine, c.expectedLine);
  EXPECT_EQ(s.RegionCode, c.expectedCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRegion,
    testing::Values(
        RegionCase{"NoLastRegionMeansPac", "", "PAC=Pacific coast,pacific/", "PAC"},
        RegionCase{"Remembered", "LastRegion=ATL\r\n", "ATL=Atlantic shore,atlantic/", "ATL"},
        RegionCase{"CodeMatchesWithoutCase", "LastRegion=atl\r\n", "atl=Atlantic shore,atlantic/",
                   "atl"},
        RegionCase{"UnknownCodeGetsNothingAfterEquals", "LastRegion=XYZ\r\n", "XYZ=", "XYZ"},
        RegionCase{"LongCodeGivesItsFirstThree", "LastRegion=ABCDEF\r\n", "ABCDEF=", "ABC"}),
    [](const testing::TestParamInfo<RegionCase>& test) { return test.param.name; });

TEST_F(SettingsFileTest, JoinedRegionTextNeverExceeds999Characters) {
  const std::string longValue(1500, 'v');
  const std::string shortCode(10, 'C');
  Settings s = ReadFrom("[Fishes]\r\nLastRegion=" + shortCode + "\r\n[Regions]\r\n" + shortCode +
                        "=" + longValue + "\r\n");
  EXPECT_EQ(s.RegionLine, shortCode + "=" + std::string(999 - 11, 'v'));

  const std::string fullCode(1200, 'C');
  s = ReadFrom("[Fishes]\r\nLastRegion=" + fullCode + "\r\n");
  EXPECT_EQ(s.RegionLine, std::string(999, 'C'));
}

struct LabNamesCase {
  const char* name;
  std::string fishesLines;
  std::string institution;
  std::string laboratory;
};

void PrintTo(const LabNamesCase& c, std::ostream* os) { *os << c.name; }

class SettingsLabNames : public SettingsFileTest,
                         public testing::WithParamInterface<LabNamesCase> {};

// The lab's names stay the lab's bytes (Windows-1252: 0xE9 is e acute), are read only from
// [Fishes], and are never written: the profile stays as it was (its colours given).
TEST_P(SettingsLabNames, AreTheLabsBytesAndEmptyWithoutTheKeys) {
  const LabNamesCase& c = GetParam();
  const std::string profile = Profile(kDefaultLine + c.fishesLines);
  const Settings s = ReadFrom(profile);
  EXPECT_EQ(s.Institution, c.institution);
  EXPECT_EQ(s.Laboratory, c.laboratory);
  EXPECT_EQ(Bytes(), profile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLabNames,
    testing::Values(LabNamesCase{"Both",
                                 "Institution=Mus\xE9"
                                 "e de la Mer, Brest\r\nLaboratory=Arch\xE9"
                                 "ozoologie\r\n",
                                 "Mus\xE9"
                                 "e de la Mer, Brest",
                                 "Arch\xE9"
                                 "ozoologie"},
                    LabNamesCase{"Neither", "LastSite=1\r\n", "", ""},
                    LabNamesCase{"OnlyTheLaboratory", "laboratory = Fish Room \r\n", "",
                                 "Fish Room"},
                    LabNamesCase{"QuotesKeepTheBlanks", "Institution=\"  Smith & Sons \"\r\n",
                                 "  Smith & Sons ", ""},
                    LabNamesCase{"CutTo255Bytes", "Institution=" + std::string(300, 'I') + "\r\n",
                                 std::string(255, 'I'), ""}),
    [](const testing::TestParamInfo<LabNamesCase>& test) { return test.param.name; });

TEST_F(SettingsFileTest, LabNamesInAnotherSectionAreNotTheLabs) {
  const Settings s = ReadFrom(Profile(kDefaultLine) + "[Labels]\r\nInstitution=Elsewhere\r\n");
  EXPECT_EQ(s.Institution, "");
}

TEST_F(SettingsFileTest, ReadsTheLastSelections) {
  const Settings s =
      ReadFrom(Profile(kDefaultLine + "LastSite=3\r\nLastSpace=12\r\nLastLayer=-1\r\n"
                                      "LastFish=301\r\nLastBone=45\r\nLastBones=12abc\r\n"));
  EXPECT_EQ(s.Last.SiteNo, 3);
  EXPECT_EQ(s.Last.SpaceNo, 12);
  EXPECT_EQ(s.Last.LayerNo, -1);
  EXPECT_EQ(s.Last.FishNo, 301);
  EXPECT_EQ(s.Last.BoneNo, 45);
  EXPECT_EQ(s.Last.BonesCount, 12);
  EXPECT_EQ(s.BonesText, "12");
}

TEST_F(SettingsFileTest, MissingProfileGivesDefaultsAndGetsTheColourKey) {
  const Settings s = file.Read();
  EXPECT_EQ(s.RegionLine, "PAC=");
  EXPECT_EQ(s.RegionCode, "PAC");
  EXPECT_EQ(Numbers(s), kDefaults);
  EXPECT_EQ(s.Last.SiteNo, 0);
  EXPECT_EQ(s.Last.BonesCount, 0);
  EXPECT_EQ(s.BonesText, "0");
  EXPECT_EQ(Bytes(), "[Fishes]\r\n" + kDefaultLine);
}

TEST_F(SettingsFileTest, NameWidthDefaultsTo40AndIsNeverWritten) {
  dir.Put("BONARIX.RUV", Profile(kDefaultLine));
  EXPECT_EQ(file.ReadNameWidth(), 40);
  Settings s = file.Read();
  ASSERT_TRUE(file.Write(s));
  EXPECT_EQ(Bytes().find("NameWidth"), std::string::npos);

  dir.Put("BONARIX.RUV", Profile("NameWidth=30\r\n"));
  EXPECT_EQ(file.ReadNameWidth(), 30);
}

TEST_F(SettingsFileTest, WriteReplacesTheSevenKeysInOrderAndNothingElse) {
  dir.Put("BONARIX.RUV", "; lab profile\r\n[Fishes]\r\nNameWidth=40\r\n  LastSite = 1\r\n" +
                             kDefaultLine + kRegions);
  Settings s;
  s.RegionCode = "ATL";
  s.Last.SiteNo = 2;
  s.Last.SpaceNo = 31;
  s.Last.LayerNo = -1;  // a box without a current item
  s.Last.FishNo = 0;
  s.Last.BoneNo = 7;
  s.BonesText = "3 and a bit";
  ASSERT_TRUE(file.Write(s));
  EXPECT_EQ(Bytes(),
            "; lab profile\r\n[Fishes]\r\nNameWidth=40\r\n  LastSite = 2\r\n" + kDefaultLine +
                "LastRegion=ATL\r\nLastSpace=31\r\nLastLayer=-1\r\nLastFish=0\r\nLastBone=7\r\n"
                "LastBones=3 and a bit\r\n" +
                kRegions);
}

TEST_F(SettingsFileTest, LastBonesGetsTheFirst79Characters) {
  Settings s;
  s.RegionCode = "PAC";
  s.BonesText = std::string(70, '1') + std::string(30, 'x');
  ASSERT_TRUE(file.Write(s));
  const std::string bytes = Bytes();
  EXPECT_NE(bytes.find("LastBones=" + std::string(70, '1') + std::string(9, 'x') + "\r\n"),
            std::string::npos);
}

TEST_F(SettingsFileTest, WrittenValuesReadBack) {
  dir.Put("BONARIX.RUV", Profile(kDefaultLine));
  Settings s;
  s.RegionCode = "ATL";
  s.Last.SiteNo = 4;
  s.Last.SpaceNo = 5;
  s.Last.LayerNo = 6;
  s.Last.FishNo = 7;
  s.Last.BoneNo = 8;
  s.BonesText = "9";
  ASSERT_TRUE(file.Write(s));
  const Settings back = file.Read();
  EXPECT_EQ(back.RegionLine, "ATL=Atlantic shore,atlantic/");
  EXPECT_EQ(std::vector<int>({back.Last.SiteNo, back.Last.SpaceNo, back.Last.LayerNo,
                              back.Last.FishNo, back.Last.BoneNo, back.Last.BonesCount}),
            std::vector<int>({4, 5, 6, 7, 8, 9}));
}

TEST_F(SettingsFileTest, WriteReportsAFailedWriteButTriesEveryKey) {
  ASSERT_EQ(::mkdir(dir.File("BONARIX.RUV").c_str(), 0755), 0);
  Settings s;
  s.RegionCode = "PAC";
  EXPECT_FALSE(file.Write(s));
}

}  // namespace
