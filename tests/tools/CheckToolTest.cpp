/*
 * Runs the check tool on regions laid out on disk and compares its exit status and its text,
 * mostly word for word. A test fills a RegionFixture with a consistent region, spoils one or two
 * lines or paths, writes the files and then runs the tool, so the expected findings come from that
 * change. Status 0 means no problems, with or without notes; 1 means problems were found; 2 means
 * the tool could not do its work, through wrong arguments or a failed write.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

#include "packaging/VersionNotice.h"
#include "tests/support/RegionFixture.h"
#include "tests/tools/ToolRun.h"
#include "tools/CheckTool.h"
#include "tools/ExportTool.h"

namespace {

TEST(CheckToolTest, CleanRegionExitsWithZero) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const ToolRun run = RunTool(RunCheck, {region.DataDirectory(), "PAC"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "no problems found\n");
  EXPECT_EQ(run.err, "");
}

TEST(CheckToolTest, FindingsGiveFileAndLineAndExitWithOne) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.files["FISH.DAT"][3] = FishLine("Clupea harengus", 101, 20, 40);
  // BASE.DAT has no header, so index 0 is the first entry. The 3 lines in the message are the
  // whole file, the marked line included.
  region.files["BASE.DAT"][0] = "\x1a" + region.files["BASE.DAT"][0];
  region.WriteFiles();
  const ToolRun run = RunTool(RunCheck, {region.DataDirectory(), "PAC"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, region.FilePath("FISH.DAT") + ":4: taxon number 101 is also on line 3\n" +
                         region.FilePath("BASE.DAT") +
                         ":1: a Ctrl-Z in column 0 ends the data: the program's working copy stops "
                         "here, so 3 lines "
                         "after it would be lost when the work is next put in place\n"
                         "2 problems found\n");
}

TEST(CheckToolTest, DirectoryWithoutItsSeparatorIsExplained) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  std::string directory = region.DataDirectory();
  // Without the slash the code runs into the directory's name, as in "dataPACFISH.DAT", so none of
  // the region's seven files is found: hence the 7 problems below.
  directory.pop_back();
  const ToolRun run = RunTool(RunCheck, {directory, "PAC"});
  EXPECT_EQ(run.status, 1);
  // rfind with position 0 matches at the start or not at all, so this compares a prefix and leaves
  // the rest of the report open.
  EXPECT_EQ(run.out.rfind(
                directory +
                    "PACFISH.DAT: cannot be opened (No such file or directory): the program stops "
                    "with \"couldn't find the file\" (the directory \"" +
                    directory + "\" does not end in a path separator",
                0),
            0u)
      << run.out;
  EXPECT_NE(run.out.find("7 problems found\n"), std::string::npos);
}

TEST(CheckToolTest, RegionFromAProfileWithAKeyCutToItsCode) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::string profile = region.WorkPath("BONARIX.RUV");
  // The key cut to three characters is PAC, the code the files were written with, so they are
  // found and the key itself is the one finding. The argument "pacx" also shows that the key is
  // matched whatever its case.
  ASSERT_TRUE(WriteBytes(profile, "[Regions]\r\nPACX=Pacific," + region.DataDirectory() + "\r\n"));
  const ToolRun run = RunTool(RunCheck, {"--profile", profile, "pacx"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            profile +
                ": the region key \"PACX\" is longer than 3 characters: the program uses the code "
                "\"PAC\"\n1 problem found\n");
}

TEST(CheckToolTest, NotesAloneExitWithZero) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.files["FISH.DAT"][1] = "4";
  region.WriteFiles();
  ASSERT_TRUE(
      WriteBytes(region.WorkPath("BONARIX.LCK"), "ann lab-pc 4242 2026-12-22T09:14:03+01:00\r\n"));
  const ToolRun run = RunTool(RunCheck, {region.DataDirectory(), "PAC"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            region.FilePath("FISH.DAT") +
                ":2: note: the count on line 2 is 4, but the file holds only 3 record lines\n" +
                region.WorkPath("BONARIX.LCK") +
                ":1: note: the region is held by \"ann\" on \"lab-pc\" (process 4242) since "
                "2026-12-22T09:14:03+01:00\n"
                "no problems found, 2 notes\n");
}

// A profile whose NameWidth is no number: one finding, not one for every column it moves.
TEST(CheckToolTest, NameWidthThatIsNotANumberIsOneFinding) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::string profile = region.WorkPath("BONARIX.RUV");
  // NameWidth stands on the profile's fifth line, counting the two section lines, which is the 5
  // in the finding. The region's files keep their proper columns.
  ASSERT_TRUE(WriteBytes(profile, "[Regions]\r\nPAC=Pacific," + region.DataDirectory() +
                                      "\r\n[Fishes]\r\nLastRegion=PAC\r\nNameWidth=forty\r\n"));
  const ToolRun run = RunTool(RunCheck, {"--profile", profile, "PAC"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.out,
      profile +
          ":5: NameWidth is \"forty\", not a whole number: the program reads it as 0, so every "
          "name and every column after a name is taken from the wrong place (those columns are "
          "not checked)\n1 problem found\n");
}

// A stream buffer that takes nothing, as a full disk does.
// The program finds a site's line by its number and code: two such lines refuse every save
// at the site, in the program's own words, naming the second line.
TEST(CheckToolTest, ASiteLineTwiceIsReportedInTheProgramsWords) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.files["BAG.DAT"].push_back(SiteLine(1, "OTPT", "Otter Point again", 30, 40));
  // The count follows the added record, so that the repeated site is the one irregularity in the
  // file.
  region.files["BAG.DAT"][1] = "3";
  region.WriteFiles();
  const ToolRun run = RunTool(RunCheck, {region.DataDirectory(), "PAC"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            region.FilePath("BAG.DAT") +
                ":5: site 1 \"OTPT\" is also on line 3: every save at this site is "
                "refused with \"The bag number of site OTPT cannot be written in " +
                region.FilePath("BAG.DAT") +
                " line 5. Run bonarix-check on the region. Data not saved\"\n1 problem found\n");
}

// A name from the disk is printed with its control bytes escaped, so that a directory named
// with a line feed cannot put a line of its own (a false summary) into a report, nor an escape
// steer the terminal; the report keeps one line per finding, the summary last.
TEST(CheckToolTest, ControlBytesInNamesArePrintedEscaped) {
  RegionFixture region;
  region.FillRecordedRegion();
  // WriteFiles writes what is left in files, so FISH.DAT is missing on disk and its path, odd name
  // included, has to appear in the messages.
  region.files.erase("FISH.DAT");
  region.WriteFiles();
  const std::string odd = region.Root() + "/da\nno problems found\x1b[0m";
  // The fixture's own paths still say "data", so from here on the test uses odd. The renamed
  // directory stays under the root and is removed with it.
  std::filesystem::rename(region.Root() + "/data", odd);
  const std::string shown = region.Root() + "/da\\x0Ano problems found\\x1B[0m/";

  const ToolRun check = RunTool(RunCheck, {odd + "/", "PAC"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out,
            shown +
                "PACFISH.DAT: cannot be opened (No such file or directory): the program stops with "
                "\"couldn't find the file\"\n1 problem found\n");

  // The same missing file is a finding with status 1 for the check, but ends the export with
  // status 2 and a message on the error stream.
  const ToolRun exported = RunTool(RunExport, {odd + "/", "PAC"});
  EXPECT_EQ(exported.status, 2);
  EXPECT_EQ(exported.err,
            "bonarix-export: cannot open " + shown + "PACFISH.DAT: No such file or directory\n");

  // No profile was written there, so this covers the escaping in a message about an argument,
  // before any region is read.
  const ToolRun usage = RunTool(RunCheck, {"--profile", odd + "/BONARIX.RUV", "PAC"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err.rfind("bonarix-check: cannot find the profile " + shown + "BONARIX.RUV\n", 0),
            0u)
      << usage.err;
}

// It sets up no put area, so a character written reaches overflow, whose eof makes the ostream go
// bad.
class FullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(CheckToolTest, ReportThatCannotBeWrittenExitsWithTwo) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  FullBuffer full;
  // RunCheck is called directly because the output stream has to be the failing one. The region is
  // clean, so the status 2 comes from the failed write alone.
  std::ostream out(&full);
  std::ostringstream err;
  const char* argv[] = {"bonarix-check", nullptr, "PAC"};
  const std::string directory = region.DataDirectory();
  // argv keeps a pointer into directory, which therefore has to stay alive and unchanged until
  // RunCheck returns.
  argv[1] = directory.c_str();
  EXPECT_EQ(RunCheck(3, argv, out, err), 2);
  EXPECT_EQ(err.str(), "bonarix-check: the report could not be written\n");
}

TEST(CheckToolTest, UsageErrorsExitWithTwo) {
  // No operand, one operand, three operands, and an option this tool does not have, followed by
  // two good operands.
  for (const std::vector<std::string>& words : {std::vector<std::string>{},
                                                {"dir/"},
                                                {"dir/", "PAC", "more"},
                                                {"--nisp", "taxon", "dir/", "PAC"}}) {
    const ToolRun run = RunTool(RunCheck, words);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Try 'bonarix-check --help'."), std::string::npos);
  }
  for (const char* word : {"--help", "-h"}) {
    const ToolRun help = RunTool(RunCheck, {word});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: bonarix-check", 0), 0u);
  }
  const ToolRun version = RunTool(RunCheck, {"--version"});
  EXPECT_EQ(version.status, 0);
  // The whole output is compared: the tool's name and version on one line, then the notice.
  EXPECT_EQ(version.out, std::string("bonarix-check " BONARIX_VERSION "\n") + kVersionNotice);
}

}  // namespace
