#include "tools/CheckTool.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/RegionFixture.h"
#include "tests/tools/ToolRun.h"

namespace {

TEST(CheckToolTest, CleanRegionExitsWithZero) {
  RegionFixture region;
  region.Write();
  const ToolRun run = RunTool(RunCheck, {region.Directory(), "PAC"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "no problems found\n");
  EXPECT_EQ(run.err, "");
}

TEST(CheckToolTest, FindingsGiveFileAndLineAndExitWithOne) {
  RegionFixture region;
  region.files["FISH.DAT"][3] = Lines::Fish("Clupea harengus", 101, 20, 40);
  region.files["BASE.DAT"][0] = "\x1a" + region.files["BASE.DAT"][0];
  region.Write();
  const ToolRun run = RunTool(RunCheck, {region.Directory(), "PAC"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, region.PathOf("FISH.DAT") + ":4: taxon number 101 is also on line 3\n" + region.PathOf("BASE.DAT") +
                         ":1: a Ctrl-Z in column 0 ends the data: the program's working copy stops here, so 3 lines "
                         "after it would be lost when the work is next put in place\n"
                         "2 problems found\n");
}

TEST(CheckToolTest, DirectoryWithoutItsSeparatorIsExplained) {
  RegionFixture region;
  region.Write();
  std::string directory = region.Directory();
  directory.pop_back();
  const ToolRun run = RunTool(RunCheck, {directory, "PAC"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind(directory + "PACFISH.DAT: cannot be opened (No such file or directory): the program stops "
                                      "with \"couldn't find the file\" (the directory \"" +
                              directory + "\" does not end in a path separator",
                          0),
            0u)
      << run.out;
  EXPECT_NE(run.out.find("7 problems found\n"), std::string::npos);
}

TEST(CheckToolTest, RegionFromAProfileWithAKeyCutToItsCode) {
  RegionFixture region;
  region.Write();
  const std::string profile = region / "BONARIX.RUV";
  ASSERT_TRUE(WriteBytes(profile, "[Regions]\r\nPACX=Pacific," + region.Directory() + "\r\n"));
  const ToolRun run = RunTool(RunCheck, {"--profile", profile, "pacx"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, profile + ": the region key \"PACX\" is longer than 3 characters: the program uses the code "
                               "\"PAC\"\n1 problem found\n");
}

TEST(CheckToolTest, UsageErrorsExitWithTwo) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, {"dir/"}, {"dir/", "PAC", "more"}, {"--nisp", "taxon", "dir/", "PAC"}}) {
    const ToolRun run = RunTool(RunCheck, words);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Try 'bonarix-check --help'."), std::string::npos);
  }
  const ToolRun help = RunTool(RunCheck, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: bonarix-check", 0), 0u);
}

}  // namespace
