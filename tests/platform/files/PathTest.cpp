/*
 * Runs ResolvePath on a small real tree that SetUp builds afresh for each test, and compares the
 * returned text with the spelling on disk. Components that exist take their stored case and
 * backslashes become slashes, while parts that match nothing stay as written. Some tests put names
 * side by side that differ only in case, so the temporary directory must be on a case-sensitive
 * file system.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/files/Path.h"
#include "tests/support/TempDir.h"

namespace {

class ResolvePathTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_EQ(mkdir((dir / "Data").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((dir / "Data/Pac").c_str(), 0777), 0);
    ASSERT_TRUE(WriteBytes(dir / "Data/PACBASE.DAT", "x"));
    ASSERT_TRUE(WriteBytes(dir / "Data/Pac/fish.dat", "x"));
  }
  TempDir dir;
};

TEST_F(ResolvePathTest, MatchesEachComponentWithoutRegardToCase) {
  struct Case {
    std::string written;
    std::string resolved;
  };
  const std::string d = dir.Path();
  // Only names are respelled: doubled slashes, a trailing slash, "." and ".." come back as
  // written, so "/data/./pac/../PACBASE.dat" is not shortened.
  const std::vector<Case> cases = {
      {d + "/Data/PACBASE.DAT", d + "/Data/PACBASE.DAT"},
      {d + "/Data/PACbase.dat", d + "/Data/PACBASE.DAT"},
      {d + "/data/pacbase.dat", d + "/Data/PACBASE.DAT"},
      {d + "/DATA/PAC/FISH.DAT", d + "/Data/Pac/fish.dat"},
      {d + "\\DATA\\pac\\Fish.Dat", d + "/Data/Pac/fish.dat"},
      {d + "/data/./pac/../PACBASE.dat", d + "/Data/./Pac/../PACBASE.DAT"},
      {d + "//data//PACbase.dat", d + "//Data//PACBASE.DAT"},
      {d + "/data/", d + "/Data/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(c.written), c.resolved) << c.written;
  }
}

TEST_F(ResolvePathTest, NamesThatExistInNoCaseStayAsWritten) {
  const std::string d = dir.Path();
  EXPECT_EQ(ResolvePath(d + "/data/delme.dat"), d + "/Data/delme.dat");
  // New is missing, so Sub and x.dat below it have nothing to match, yet DATA before it still
  // becomes Data.
  EXPECT_EQ(ResolvePath(d + "/DATA/New/Sub/x.dat"), d + "/Data/New/Sub/x.dat");
  EXPECT_EQ(ResolvePath(d + "\\nowhere\\PAC"), d + "/nowhere/PAC");
  EXPECT_EQ(ResolvePath(""), "");
}

TEST_F(ResolvePathTest, EverySpellingOfAFileReachesItsFirstVariantInSortedOrder) {
  ASSERT_TRUE(WriteBytes(dir / "Data/pacbase.dat", "lower"));
  ASSERT_TRUE(WriteBytes(dir / "Data/PacBase.Dat", "mixed"));
  const std::string d = dir.Path();
  // "PACBASE.DAT" < "PacBase.Dat" < "pacbase.dat" in byte order; the copy taken from
  // "base.dat" and the work put in place as "BASE.DAT" must meet in one file.
  for (const char* written : {"pacbase.dat", "PacBase.Dat", "Pacbase.dat", "PACBASE.DAT"}) {
    // For a file, even a spelling that exists exactly, such as "pacbase.dat", gives way to the
    // first variant.
    EXPECT_EQ(ResolvePath(d + "/Data/" + written), d + "/Data/PACBASE.DAT") << written;
  }
}

TEST_F(ResolvePathTest, ADirectoryThatExistsAsWrittenIsTakenAsWritten) {
  ASSERT_EQ(mkdir((dir / "data").c_str(), 0777), 0);
  ASSERT_TRUE(WriteBytes(dir / "data/fish.dat", "x"));
  const std::string d = dir.Path();
  EXPECT_EQ(ResolvePath(d + "/data/FISH.DAT"), d + "/data/fish.dat");
  // DATA matches neither directory exactly, so Data wins over data by byte order.
  EXPECT_EQ(ResolvePath(d + "/DATA/PACBASE.DAT"), d + "/Data/PACBASE.DAT");
}

TEST_F(ResolvePathTest, RelativePathsStayRelative) {
  const std::string relative = dir.Path().substr(1);  // from the root, without its '/'
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(ResolvePath(relative + "/DATA/pacbase.DAT"), relative + "/Data/PACBASE.DAT");
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  EXPECT_EQ(ResolvePath("data\\pac\\FISH.DAT"), "Data/Pac/fish.dat");
  EXPECT_EQ(ResolvePath("./data/PACbase.DAT"), "./Data/PACBASE.DAT");
  // The working directory belongs to the whole process, so it is put back for later tests.
  ASSERT_EQ(chdir(cwd), 0);
  free(cwd);
}

}  // namespace
