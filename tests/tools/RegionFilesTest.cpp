/*
 * Checks how a region's directory, three-character code and name width are worked out, either from
 * operands on the command line or from a profile file. Words pass through ReadArguments and then
 * LocateRegion, or LocateAllRegions for --all, which give RegionLookup results holding a region or
 * an error. Tests assert that the error is empty before they dereference the region, because a
 * refused lookup has none. Profile tests write their own file into a temporary directory first, so
 * relative directories in it can be checked against a known place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "tests/support/TempDir.h"
#include "tools/RegionFiles.h"

namespace {

// Puts "tool" in front because ReadArguments expects words laid out like argv, with the program's
// name first. The parse error is checked with EXPECT, since gtest's ASSERT macros cannot be used
// in a function that returns a value.
RegionLookup Locate(std::vector<const char*> words) {
  words.insert(words.begin(), "tool");
  const ArgumentList arguments =
      ReadArguments(static_cast<int>(words.size()), words.data(), {"profile", "name-width"}, {});
  EXPECT_EQ(arguments.error, "");
  return LocateRegion(arguments);
}

TEST(RegionFilesTest, DirectoryAndCodeAsAProfileLineGivesThem) {
  // The third operand belongs to the caller: operandsUsed stays 2, which tells where the remaining
  // operands begin.
  const RegionLookup lookup = Locate({"data/", "PAC", "delme.dat"});
  ASSERT_EQ(lookup.error, "");
  EXPECT_EQ(lookup.region->Directory(), "data/");
  EXPECT_EQ(lookup.region->Code(), "PAC");
  EXPECT_EQ(lookup.region->NameWidth(), 40);
  EXPECT_EQ(lookup.operandsUsed, 2u);
  EXPECT_EQ(lookup.region->Path("FISH.DAT"), "data/PACFISH.DAT");
  EXPECT_FALSE(lookup.region->DirectoryLacksSeparator());

  // The backslash that ends the directory comes out of Path as '/', so "data\" with PAC and
  // BAG.DAT gives data/PACBAG.DAT.
  const RegionLookup narrow = Locate({"--name-width", "30", "data\\", "PAC"});
  ASSERT_EQ(narrow.error, "");
  EXPECT_EQ(narrow.region->NameWidth(), 30);
  EXPECT_EQ(narrow.region->Path("BAG.DAT"), "data/PACBAG.DAT");
}

TEST(RegionFilesTest, DirectoryWithoutSeparatorIsJoinedAsTheProgramJoinsIt) {
  const RegionLookup lookup = Locate({"data", "PAC"});
  ASSERT_EQ(lookup.error, "");
  EXPECT_EQ(lookup.region->Path("FISH.DAT"), "dataPACFISH.DAT");
  EXPECT_TRUE(lookup.region->DirectoryLacksSeparator());
  EXPECT_NE(lookup.region->OpenFailure("dataPACFISH.DAT", ENOENT)
                .find("does not end in a path separator"),
            std::string::npos);
}

struct UsageCase {
  std::vector<const char*> words;
  std::string error;
};

TEST(RegionFilesTest, RefusesCommandLinesThatNameNoRegion) {
  // The code cases stand just outside the limits: four characters, none, and an '='. 4000000000 is
  // all digits but above 2147483647, the largest signed 32-bit value, and is refused in the same
  // words as plain text.
  const std::vector<UsageCase> cases = {
      {{"data/"}, "expected DIRECTORY CODE (or --profile FILE CODE)"},
      {{"data/", "PACI"}, "a region code has 1 to 3 characters and no '=': \"PACI\""},
      {{"data/", ""}, "a region code has 1 to 3 characters and no '=': \"\""},
      {{"data/", "P=C"}, "a region code has 1 to 3 characters and no '=': \"P=C\""},
      {{"--name-width", "wide", "data/", "PAC"}, "--name-width needs a whole number, not \"wide\""},
      {{"--name-width", "4000000000", "data/", "PAC"},
       "--name-width needs a whole number, not \"4000000000\""},
      {{"--name-width", "40x", "data/", "PAC"}, "--name-width needs a whole number, not \"40x\""},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.error);
    const RegionLookup lookup = Locate(c.words);
    EXPECT_EQ(lookup.error, c.error);
    EXPECT_FALSE(lookup.region.has_value());
  }
}

class ProfileRegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_ = dir_ / "BONARIX.RUV";
    // One region per kind of value: PAC is relative and ends in a backslash, ATL is absolute, ABCD
    // has a key one character too long, and HOM has an empty directory.
    ASSERT_TRUE(WriteBytes(profile_,
                           "[Fishes]\r\nNameWidth=30\r\nLastRegion=PAC\r\n\r\n[Regions]\r\n"
                           "PAC=Pacific coast,pacific\\\r\nATL=Atlantic,/srv/lab/atlantic/\r\n"
                           "ABCD=North,north/\r\nHOM=Here,\r\n"));
  }

  // The leading :: is needed because this member hides the free function of the same name.
  RegionLookup Locate(const char* code) { return ::Locate({"--profile", profile_.c_str(), code}); }

  TempDir dir_;
  std::string profile_;
};

TEST_F(ProfileRegionTest, TakesDirectoryAndNameWidthFromTheProfile) {
  const RegionLookup lookup = Locate("pac");
  ASSERT_EQ(lookup.error, "");
  EXPECT_EQ(lookup.region->Code(), "PAC");
  // A relative directory is taken from the profile's own directory, not the working one, and keeps
  // its backslash here; only Path turns it into '/'.
  EXPECT_EQ(lookup.region->Directory(), dir_.Path() + "/pacific\\");
  EXPECT_EQ(lookup.region->NameWidth(), 30);
  // Only the code counts as an operand; the profile's path is the value of an option.
  EXPECT_EQ(lookup.operandsUsed, 1u);
  EXPECT_TRUE(lookup.notes.empty());

  // The files are found whatever the case of their names on disk.
  std::filesystem::create_directory(dir_ / "pacific");
  ASSERT_TRUE(WriteBytes(dir_ / "pacific/pacfish.dat", "Taxa\r\n0\r\n"));
  // The lookup was made before this directory existed, so Path must look at the disk when it is
  // called.
  EXPECT_EQ(lookup.region->Path("FISH.DAT"), dir_ / "pacific/pacfish.dat");
}

TEST_F(ProfileRegionTest, AbsoluteAndEmptyDirectories) {
  EXPECT_EQ(Locate("ATL").region->Directory(), "/srv/lab/atlantic/");
  EXPECT_EQ(Locate("HOM").region->Directory(), dir_.Path() + "/");
}

TEST_F(ProfileRegionTest, KeyLongerThanACodeIsCutAndNoted) {
  const RegionLookup lookup = Locate("ABCD");
  ASSERT_EQ(lookup.error, "");
  EXPECT_EQ(lookup.region->Code(), "ABC");
  ASSERT_EQ(lookup.notes.size(), 1u);
  EXPECT_NE(lookup.notes[0].find("the program uses the code \"ABC\""), std::string::npos);
}

TEST_F(ProfileRegionTest, MissingRegionProfileOrCombinedWidthAreErrors) {
  EXPECT_NE(Locate("XYZ").error.find("has no region \"XYZ\" in its [Regions] section"),
            std::string::npos);
  EXPECT_NE(::Locate({"--profile", (dir_ / "NONE.RUV").c_str(), "PAC"})
                .error.find("cannot find the profile"),
            std::string::npos);
  // The profile supplies the name width itself, so giving both options is refused rather than
  // letting one win.
  EXPECT_NE(::Locate({"--profile", profile_.c_str(), "--name-width", "40", "PAC"})
                .error.find("cannot be used with"),
            std::string::npos);
  EXPECT_NE(::Locate({"--profile", profile_.c_str()}).error.find("expected the region CODE"),
            std::string::npos);
  EXPECT_NE(::Locate({"--profile", dir_.Path().c_str(), "PAC"})
                .error.find("is a directory, not a profile"),
            std::string::npos);
}

// NameWidth as the profile gives it: a whole number (blanks around it allowed) is used; any
// other text is reported with its line, and the program's reading of it kept.
TEST(RegionFilesTest, NameWidthThatIsNotANumberIsReportedWithItsLine) {
  // Leading digits count and the rest is dropped: "4O", with a letter O, reads as 4, and "forty"
  // has none and reads as 0.
  const struct {
    const char* value;
    std::int32_t width;
    bool fault;
  } cases[] = {{"30", 30, false},
               {" 30 ", 30, false},
               {"-5", -5, false},
               {"4O", 4, true},
               {"forty", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TempDir dir;
    // Section and key are in lower case here and must still be found. The namewidth line is the
    // fifth, counting the blank one, which is the line number expected below.
    ASSERT_TRUE(
        WriteBytes(dir / "BONARIX.RUV",
                   std::string("[Regions]\r\nPAC=Pacific,data/\r\n\r\n[fishes]\r\nnamewidth=") +
                       c.value + "\r\n"));
    const std::string profile = dir / "BONARIX.RUV";
    const RegionLookup lookup = Locate({"--profile", profile.c_str(), "PAC"});
    // A bad width is no error: the region stays usable and the fault is reported beside it.
    ASSERT_EQ(lookup.error, "");
    EXPECT_EQ(lookup.region->NameWidth(), c.width);
    ASSERT_EQ(lookup.nameWidthFault.has_value(), c.fault);
    if (c.fault) {
      EXPECT_EQ(lookup.nameWidthFault->line, 5);
      EXPECT_NE(lookup.nameWidthFault->text.find("not a whole number: the program reads it as " +
                                                 std::to_string(c.width)),
                std::string::npos);
    }
  }
}

TEST(RegionFilesTest, ProfileWithoutNameWidthGivesTheDefault) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "BONARIX.RUV", "[Regions]\nPAC=Pacific,data/\n"));
  const std::string profile = dir / "BONARIX.RUV";
  const RegionLookup lookup = Locate({"--profile", profile.c_str(), "PAC"});
  ASSERT_EQ(lookup.error, "");
  EXPECT_EQ(lookup.region->NameWidth(), 40);
}

// --all takes every region of the profile, however long its list of keys (12,000 keys of six
// characters are far beyond the 64 KiB of a fixed key buffer), from one read of the profile,
// each with its own value; a key that differs from an earlier one only in case is left out.
TEST(RegionFilesTest, AllRegionsOfALargeProfileComeFromOneRead) {
  constexpr int kRegions = 12000;
  TempDir dir;
  std::string bytes = "[Fishes]\r\nNameWidth=30\r\n[Regions]\r\n";
  // Pads to five digits, so 7 gives K00007. The index must stay below 100000, or the unsigned
  // subtraction would wrap.
  const auto key = [](int i) {
    std::string digits = std::to_string(i);
    return "K" + std::string(5 - digits.size(), '0') + digits;
  };
  for (int i = 0; i < kRegions; ++i)
    bytes += key(i) + "=Region " + std::to_string(i) + ",dir" + std::to_string(i) + "/\r\n";
  bytes += "k00007=Again,elsewhere/\r\n";
  ASSERT_TRUE(WriteBytes(dir / "BONARIX.RUV", bytes));
  const std::string profile = dir / "BONARIX.RUV";
  const char* words[] = {"tool", "--profile", profile.c_str(), "--all"};
  const ArgumentList arguments = ReadArguments(4, words, {"profile"}, {"all"});

  // Clears the opens counted while the profile was written; the count is then read before the next
  // Reset wipes it.
  FileFaults::Reset();
  const std::vector<RegionLookup> lookups = LocateAllRegions(arguments);
  const int opens = FileFaults::Calls(FileOp::Open);
  FileFaults::Reset();
  EXPECT_EQ(opens, 1) << "the profile is read once for all regions";
  ASSERT_EQ(lookups.size(), static_cast<std::size_t>(kRegions));
  // With one separator byte each, 9362 six-character keys fill 65534 of 65536 bytes, so index 9361
  // is the last that would fit and 9362 the first that would not. Index 7 shows that the later
  // k00007 did not replace the first value.
  for (const int i : {0, 7, 9361, 9362, kRegions - 1}) {
    SCOPED_TRACE(i);
    const RegionLookup& lookup = lookups[static_cast<std::size_t>(i)];
    ASSERT_EQ(lookup.error, "");
    EXPECT_EQ(lookup.region->Directory(), dir.Path() + "/dir" + std::to_string(i) + "/");
    EXPECT_EQ(lookup.region->NameWidth(), 30);
    // Six-character keys are longer than a code, so each region checked here carries the note
    // about its cut key.
    ASSERT_EQ(lookup.notes.size(), 1u);
    EXPECT_NE(lookup.notes[0].find("the region key \"" + key(i) + "\""), std::string::npos)
        << lookup.notes[0];
  }
}

}  // namespace
