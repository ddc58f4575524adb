#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "platform/profile/ProfileStore.h"
#include "tests/platform/files/OddFiles.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::string_literals;

// The odd spacing, the comment and the mixed values are deliberate: reading has to cope with them,
// and a write to one key must leave all the other lines byte for byte as they are. The two huge
// numbers lie outside the 32-bit range.
const std::string kProfile =
    "[Fishes]\r\n"
    "; kept as typed\r\n"
    "  LastSite = 12  \r\n"
    "LastBones=12abc\r\n"
    "Blank=\r\n"
    "Minus=-7\r\n"
    "Plus= +5 sheep\r\n"
    "Words=abc\r\n"
    "Huge=99999999999\r\n"
    "HugeNegative=-99999999999\r\n"
    "[Regions]\r\n"
    "PAC=Pacific coast,pacific/\r\n"
    "ATL=Atlantic shore,atlantic/\r\n"
    "NOR=North sea,north/\r\n";

class ProfileStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    dir.Put("BONARIX.RUV", kProfile);
    // Cleared last, so that call counts and the nth call of a fault start from the test's own
    // work.
    FileFaults::Reset();
  }
  void TearDown() override { FileFaults::Reset(); }

  TempDir dir;
  // Built after dir, whose path it needs, and before SetUp writes the file, so constructing a
  // store cannot depend on the file being there.
  ProfileStore store{dir.File("BONARIX.RUV")};
};

TEST_F(ProfileStoreTest, MissingFileReadsAsDefaults) {
  const ProfileStore missing(dir.File("NONE.RUV"));
  EXPECT_EQ(missing.ReadText("Fishes", "LastRegion", "PAC", 1000), "PAC");
  EXPECT_EQ(missing.ReadInteger("Fishes", "NameWidth", 40), 40);
  // An empty list is a single zero byte, not two. The s suffix keeps that byte; a plain literal
  // would be taken as an empty string.
  EXPECT_EQ(missing.ListKeys("Regions", 2048), "\0"s);
}

struct TextCase {
  const char* name;
  std::string key;
  std::string defaultValue;
  int32_t capacity;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ProfileStoreText : public ProfileStoreTest, public testing::WithParamInterface<TextCase> {};

TEST_P(ProfileStoreText, CutsValueOrDefaultToCapacityLessOne) {
  const TextCase& c = GetParam();
  // Capacity counts a closing zero that is not part of the returned string. "Pacific
  // coast,pacific/" has 22 characters, so 23 holds it whole and 22 drops the last one. The default
  // is cut in the same way: "fallback" with 5 gives "fall". Zero or a negative capacity gives an
  // empty string.
  EXPECT_EQ(store.ReadText("Regions", c.key, c.defaultValue, c.capacity), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileStoreText,
    testing::Values(TextCase{"Whole", "PAC", "", 1000, "Pacific coast,pacific/"},
                    TextCase{"ExactFit", "PAC", "", 23, "Pacific coast,pacific/"},
                    TextCase{"CutByOne", "PAC", "", 22, "Pacific coast,pacific"},
                    TextCase{"CapacityOne", "PAC", "", 1, ""},
                    TextCase{"CapacityZero", "PAC", "", 0, ""},
                    TextCase{"NegativeCapacity", "PAC", "", -5, ""},
                    TextCase{"DefaultWhenMissing", "XYZ", "fallback", 100, "fallback"},
                    TextCase{"DefaultCutToo", "XYZ", "fallback", 5, "fall"}),
    [](const testing::TestParamInfo<TextCase>& test) { return test.param.name; });

struct ListCase {
  const char* name;
  int32_t capacity;
  std::string expected;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ProfileStoreList : public ProfileStoreTest, public testing::WithParamInterface<ListCase> {};

TEST_P(ProfileStoreList, NeverExceedsCapacityAndEndsInTwoZeros) {
  const ListCase& c = GetParam();
  // Each name is followed by a zero and one more zero closes the list, so three names of three
  // letters need 3 * 4 + 1 = 13 bytes. When that does not fit, the first capacity - 2 bytes are
  // kept and two zeros follow: 12 keeps 10 bytes, ending in "NO", and 10 keeps 8, ending in the
  // zero after "ATL", which makes three zeros in a row. A capacity of 1 has room for one zero
  // only.
  EXPECT_EQ(store.ListKeys("Regions", c.capacity), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileStoreList,
                         testing::Values(ListCase{"Whole", 2048, "PAC\0ATL\0NOR\0\0"s},
                                         ListCase{"ExactFit", 13, "PAC\0ATL\0NOR\0\0"s},
                                         ListCase{"LastNameCut", 12, "PAC\0ATL\0NO\0\0"s},
                                         ListCase{"CutAfterAName", 10, "PAC\0ATL\0\0\0"s},
                                         ListCase{"RoomForTheEndOnly", 2, "\0\0"s},
                                         ListCase{"One", 1, "\0"s}, ListCase{"Zero", 0, ""}),
                         [](const testing::TestParamInfo<ListCase>& test) {
                           return test.param.name;
                         });

struct IntegerCase {
  const char* name;
  std::string key;
  int32_t expected;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class ProfileStoreInteger : public ProfileStoreTest,
                            public testing::WithParamInterface<IntegerCase> {};

TEST_P(ProfileStoreInteger, ReadsLeadingDigitsWithSign) {
  const IntegerCase& c = GetParam();
  // The default -1234 differs from every number in the profile, so it shows which path was taken:
  // a missing key or an empty value gives the default, while text without leading digits gives 0.
  // Numbers beyond the 32-bit range stop at its limits instead of wrapping.
  EXPECT_EQ(store.ReadInteger("Fishes", c.key, -1234), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileStoreInteger,
    testing::Values(
        IntegerCase{"Spaced", "lastsite", 12}, IntegerCase{"DigitsThenText", "LastBones", 12},
        IntegerCase{"Negative", "Minus", -7}, IntegerCase{"PlusAndBlanks", "Plus", 5},
        IntegerCase{"NoDigits", "Words", 0}, IntegerCase{"EmptyValueGivesDefault", "Blank", -1234},
        IntegerCase{"MissingGivesDefault", "LastFish", -1234},
        IntegerCase{"SaturatesHigh", "Huge", std::numeric_limits<int32_t>::max()},
        IntegerCase{"SaturatesLow", "HugeNegative", std::numeric_limits<int32_t>::min()}),
    [](const testing::TestParamInfo<IntegerCase>& test) { return test.param.name; });

TEST_F(ProfileStoreTest, WriteCreatesAMissingFileWithCrLf) {
  const ProfileStore fresh(dir.File("NEW.RUV"));
  ASSERT_TRUE(fresh.WriteText("Fishes", "BagColour", "255,255,0,0,0,127,0,0,63"));
  ASSERT_TRUE(fresh.WriteText("Fishes", "LastSite", "3"));
  EXPECT_EQ(dir.Take("NEW.RUV"),
            "[Fishes]\r\nBagColour=255,255,0,0,0,127,0,0,63\r\nLastSite=3\r\n");
}

TEST_F(ProfileStoreTest, WriteChangesOneLineAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(store.WriteText("FISHES", "lastsite", "4"));
  std::string expected = kProfile;
  // Finds the LastSite line by its trailing blanks and replaces "12" and both blanks, giving "
  // LastSite = 4". The indentation and the key's spelling in the file stay, although the call
  // wrote the names in another case.
  expected.replace(expected.find("12  \r\n"), 4, "4");
  EXPECT_EQ(dir.Take("BONARIX.RUV"), expected);
  EXPECT_EQ(dir.Listing(), "BONARIX.RUV ");
}

TEST_F(ProfileStoreTest, WriteReachesTheFileWhateverTheCaseAndSeparator) {
  const ProfileStore labPath(dir.Path() + "\\bonarix.ruv");
  ASSERT_TRUE(labPath.WriteText("Fishes", "LastFish", "301"));
  EXPECT_EQ(store.ReadInteger("Fishes", "LastFish", 0), 301);
  // A single name in the listing shows that no second file was created under the lower-case
  // spelling.
  EXPECT_EQ(dir.Listing(), "BONARIX.RUV ");
}

TEST_F(ProfileStoreTest, WriteKeepsTheFilesPermissions) {
  // A file replaced by a rename carries the mode of the new file, so the old mode has to be
  // carried over for this to hold.
  ASSERT_EQ(::chmod(dir.File("BONARIX.RUV").c_str(), 0640), 0);
  ASSERT_TRUE(store.WriteText("Fishes", "LastSite", "5"));
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("BONARIX.RUV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileStoreTest, UnchangedValueWritesNothing) {
  struct stat before {};
  ASSERT_EQ(::stat(dir.File("BONARIX.RUV").c_str(), &before), 0);
  ASSERT_TRUE(store.WriteText("Regions", "PAC", "Pacific coast,pacific/"));
  struct stat after {};
  ASSERT_EQ(::stat(dir.File("BONARIX.RUV").c_str(), &after), 0);
  // Replacing the file by a rename would give it another inode; the same inode together with no
  // write call shows that the file was left untouched.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(FileFaults::Calls(FileOp::Write), 0);
}

struct FaultCase {
  const char* name;
  FileOp op;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ProfileStoreFault : public ProfileStoreTest, public testing::WithParamInterface<FaultCase> {};

// Whatever step of the write fails, the old profile stays whole and the failure is reported.
TEST_P(ProfileStoreFault, FailedWriteLeavesTheOldFileWhole) {
  // Fails the first call of the chosen kind. For Open that is the reading of the old profile; the
  // open of the temporary file is the second and has its own test below.
  FileFaults::FailNth(GetParam().op, 1, EIO);
  EXPECT_FALSE(store.WriteText("Fishes", "LastSite", "77"));
  EXPECT_EQ(dir.Take("BONARIX.RUV"), kProfile);
  EXPECT_EQ(dir.Listing(), "BONARIX.RUV ");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileStoreFault,
    testing::Values(FaultCase{"OpenForReading", FileOp::Open}, FaultCase{"Read", FileOp::Read},
                    FaultCase{"Write", FileOp::Write}, FaultCase{"Flush", FileOp::Flush},
                    FaultCase{"Close", FileOp::Close}, FaultCase{"Rename", FileOp::Rename}),
    [](const testing::TestParamInfo<FaultCase>& test) { return test.param.name; });

TEST_F(ProfileStoreTest, FailedOpenOfTheTemporaryFileLeavesTheOldFileWhole) {
  FileFaults::FailNth(FileOp::Open, 2, ENOSPC);
  EXPECT_FALSE(store.WriteText("Fishes", "LastSite", "77"));
  EXPECT_EQ(dir.Take("BONARIX.RUV"), kProfile);
  EXPECT_EQ(dir.Listing(), "BONARIX.RUV ");
}

TEST_F(ProfileStoreTest, AProfileThatCannotBeReadIsNeverOverwritten) {
  ASSERT_EQ(::mkdir(dir.File("DIR.RUV").c_str(), 0755), 0);
  // A missing file may be started afresh, but something that exists and cannot be read must make
  // the write fail, or its contents would be lost.
  EXPECT_FALSE(ProfileStore(dir.File("DIR.RUV")).WriteText("Fishes", "LastSite", "1"));
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("DIR.RUV").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

std::string LinkText(const std::string& path) {
  char buffer[4096];
  // readlink reads the link itself without following it and adds no closing zero, so the string is
  // built from the returned length. It fails for a plain file as well as for a missing one.
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? "<no link>" : std::string(buffer, static_cast<size_t>(n));
}

std::string Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += name + " ";
  return joined;
}

struct LinkCase {
  const char* name;
  std::string link;      // what BONARIX.RUV points at; "@" stands for the directory
  std::string second;    // a link lab/link.ruv -> this, when not empty
  bool targetExists;     // lab/lab.ruv holds the profile
  std::string written;   // the file in lab/ that the write reaches
  std::string labAfter;  // the names in lab/ afterwards
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class ProfileStoreLink : public ProfileStoreTest, public testing::WithParamInterface<LinkCase> {};

// A lab keeps its profile elsewhere and links it beside the program: the write replaces the
// file the link leads to, through a temporary file beside that file, and the link stays.
TEST_P(ProfileStoreLink, WriteGoesThroughToTheTargetAndTheLinkStays) {
  const LinkCase& c = GetParam();
  // The profile from SetUp has to go first, since symlink refuses a name that is already taken.
  ASSERT_EQ(::unlink(dir.File("BONARIX.RUV").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.File("lab").c_str(), 0755), 0);
  if (c.targetExists) dir.Put("lab/lab.ruv", kProfile);
  if (!c.second.empty()) {
    ASSERT_EQ(::symlink(c.second.c_str(), dir.File("lab/link.ruv").c_str()), 0);
  }
  std::string link = c.link;
  // The table of cases is made before any test's directory exists, so an absolute target can only
  // be completed here: "@/lab/lab.ruv" becomes the directory's path followed by "/lab/lab.ruv".
  if (link.front() == '@') link = dir.Path() + link.substr(1);
  ASSERT_EQ(::symlink(link.c_str(), dir.File("BONARIX.RUV").c_str()), 0);

  ASSERT_TRUE(store.WriteText("Fishes", "LastSite", "5"));

  // Had the write replaced the link with a plain file, this would read "<no link>".
  EXPECT_EQ(LinkText(dir.File("BONARIX.RUV")), link);
  if (!c.second.empty()) {
    EXPECT_EQ(LinkText(dir.File("lab/link.ruv")), c.second);
  }
  // With no target to start from, the file holds just the new section and key; otherwise only the
  // LastSite line differs from the starting profile.
  std::string expected = c.targetExists ? kProfile : "[Fishes]\r\nLastSite=5\r\n";
  if (c.targetExists) expected.replace(expected.find("12  \r\n"), 4, "5");
  EXPECT_EQ(dir.Take("lab/" + c.written), expected);
  EXPECT_EQ(dir.Listing(), "BONARIX.RUV lab ");
  // A temporary file left beside the target would show up here, and one left beside the link in
  // the listing above.
  EXPECT_EQ(Names(dir.File("lab")), c.labAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileStoreLink,
    testing::Values(LinkCase{"Relative", "lab/lab.ruv", "", true, "lab.ruv", "lab.ruv "},
                    LinkCase{"Absolute", "@/lab/lab.ruv", "", true, "lab.ruv", "lab.ruv "},
                    // The second link is read from its own directory, not from the first's.
                    LinkCase{"LinkToALink", "lab/link.ruv", "lab.ruv", true, "lab.ruv",
                             "lab.ruv link.ruv "},
                    LinkCase{"ToAMissingFile", "lab/lab.ruv", "", false, "lab.ruv", "lab.ruv "}),
    [](const testing::TestParamInfo<LinkCase>& test) { return test.param.name; });

TEST_F(ProfileStoreTest, ALinkThatLeadsRoundInACircleIsNotWritten) {
  ASSERT_EQ(::unlink(dir.File("BONARIX.RUV").c_str()), 0);
  // The link names itself, so following it never reaches a file. The write must give up and leave
  // the link as it is.
  ASSERT_EQ(::symlink("BONARIX.RUV", dir.File("BONARIX.RUV").c_str()), 0);
  EXPECT_FALSE(store.WriteText("Fishes", "LastSite", "5"));
  EXPECT_EQ(LinkText(dir.File("BONARIX.RUV")), "BONARIX.RUV");
  EXPECT_EQ(dir.Listing(), "BONARIX.RUV ");
}

// A FIFO or a device in the profile's place reads as a profile that cannot be read, at once
// (a planned read failure would end a read that should not have been made, rather than the
// test waiting on the FIFO or filling memory from /dev/zero), and is never replaced.
TEST_F(ProfileStoreTest, WhatIsNotARegularFileReadsAsDefaultsAndIsNeverReplaced) {
  for (const OddKind kind : kOddKinds) {
    SCOPED_TRACE(NameOf(kind));
    const std::string path = dir.File("ODD" + std::to_string(static_cast<int>(kind)) + ".RUV");
    std::optional<HeldFifo> fifo;
    ASSERT_TRUE(PutOdd(kind, path, fifo));
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    const ProfileStore odd(path);
    FileFaults::Reset();
    FileFaults::FailNth(FileOp::Read, 1, EIO);
    EXPECT_EQ(odd.ReadText("Fishes", "LastRegion", "PAC", 1000), "PAC");
    EXPECT_EQ(odd.ReadInteger("Fishes", "NameWidth", 40), 40);
    EXPECT_EQ(odd.ListKeys("Regions", 2048), "\0"s);
    // Not tried through the link to /dev/zero: a regression run as root would replace it.
    if (kind != OddKind::LinkToDevZero) {
      EXPECT_FALSE(odd.WriteText("Fishes", "LastSite", "5"));
    }
    EXPECT_EQ(FileFaults::Calls(FileOp::Read), 0);
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
}

// The write's temporary name planted as a link to a user's file outside the folder: the user's
// file is not touched, and the profile is still written.
TEST_F(ProfileStoreTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
  TempDir outside;
  outside.Put("notes.txt", "the user's own");
  const std::string temp = dir.File("BONARIX.RUV." + std::to_string(::getpid()) + ".tmp");
  ASSERT_EQ(::symlink(outside.File("notes.txt").c_str(), temp.c_str()), 0);
  ASSERT_TRUE(store.WriteText("Fishes", "LastSite", "5"));
  EXPECT_EQ(store.ReadInteger("Fishes", "LastSite", 0), 5);
  EXPECT_EQ(outside.Take("notes.txt"), "the user's own");
  EXPECT_EQ(LinkText(temp), outside.File("notes.txt"));
}

TEST_F(ProfileStoreTest, WrittenValuesReadBackThroughTheFile) {
  // The value is cut at its first line break. Stored whole, it would bring in a section header and
  // a key of its own, and XXX could then turn up in the Regions list checked below.
  ASSERT_TRUE(store.WriteText("Fishes", "LastBones", "3 bones\r\n[Regions]\r\nXXX=oops"));
  ASSERT_TRUE(store.WriteText("Fishes", "LastRegion", "ATL"));
  EXPECT_EQ(store.ReadText("Fishes", "LastBones", "", 1000), "3 bones");
  EXPECT_EQ(store.ReadText("Fishes", "LastRegion", "PAC", 1000), "ATL");
  EXPECT_EQ(store.ListKeys("Regions", 2048), "PAC\0ATL\0NOR\0\0"s);
}

}  // namespace
