#include "tools/ExportTool.h"

#include <gtest/gtest.h>

#include <streambuf>
#include <string>
#include <vector>

#include "tests/tools/RegionFixture.h"
#include "tests/tools/ToolRun.h"

namespace {

constexpr const char* kHeader =
    "site code,site,space code,space number,space,context number,context,bone number,bone,taxon number,taxon,"
    "family,catching method,bag number,number of bones\r\n";

ToolRun Export(const RegionFixture& region, std::vector<std::string> more = {}) {
  std::vector<std::string> words = {region.Directory(), "PAC"};
  words.insert(words.end(), more.begin(), more.end());
  return RunTool(RunExport, words);
}

TEST(ExportToolTest, WritesEveryEntryWithItsNames) {
  RegionFixture region;
  region.files["FISH.DAT"][2] = Lines::Fish("Gadus morhua, \"cod\"", 101, 10, 40);
  region.Write();
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, std::string(kHeader) +
                         "OTPT,Otter Point,OTPT-01,1,Trench A,2,Lower midden,1,Dentary,101,\"Gadus morhua, \"\"cod\"\"\","
                         "Gadidae,Line fishing,15,3\r\n"
                         "OTPT,Otter Point,OTPT-02,2,Trench B,1,Floor,2,Vertebra,102,Clupea harengus,Clupeidae,Netting,"
                         "16,12\r\n"
                         "KELP,Kelp Cove,KELP-01,3,Unit 1,1,Ash,1,Dentary,103,Salmo salar,Salmonidae,Line fishing,84,1\r\n");
}

TEST(ExportToolTest, ReportsEveryLineThatIsNotAnEntry) {
  RegionFixture region;
  region.Write();
  const std::string good = Lines::Entry("KELP-01", 3, 1, 1, 1, 103, 84) + "\r\n";
  ASSERT_TRUE(WriteBytes(region.PathOf("BASE.DAT"),
                         good + "OTPT-01     1     2\r\n" + "\r\n" + good + std::string("x\0y\r\n", 5) + good +
                             Lines::Entry("KELP-01", 3, 1, 1, 1, 103, 85)));
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 1);
  const std::string row = "KELP,Kelp Cove,KELP-01,3,Unit 1,1,Ash,1,Dentary,103,Salmo salar,Salmonidae,Line fishing,84,1\r\n";
  EXPECT_EQ(run.out, kHeader + row + row + row);
  const std::string path = region.PathOf("BASE.DAT");
  EXPECT_EQ(run.err,
            path + ":2: not an entry (the last six fields should be whole numbers, but \"OTPT-01\" is not one): "
                   "\"OTPT-01     1     2\"\n" +
                path + ":3: not an entry (the line is empty): \"\"\n" + path +
                ":5: not an entry (it holds a NUL byte in column 1): \"x\\x00y\"\n" + path +
                ":7: not an entry (it has no line end, so the file may have been cut short): \"KELP-01     3     1     "
                "1     1   103    85\"\n"
                "bonarix-export: 4 lines of " +
                path + " not exported\n");
}

TEST(ExportToolTest, CtrlZEndsTheDataAndTheLinesAfterItAreCounted) {
  RegionFixture region;
  region.files["BASE.DAT"][1] = "\x1a" + region.files["BASE.DAT"][1];
  region.Write();
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.find("OTPT-02"), std::string::npos);
  EXPECT_NE(run.out.find("OTPT-01"), std::string::npos);
  EXPECT_NE(run.err.find(":2: a Ctrl-Z in column 0 ends the data, as it does for the program's working copy: 2 lines "
                         "after it not exported"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("2 lines of"), std::string::npos);
}

TEST(ExportToolTest, NamesMissingFromTheReferenceFilesAreLeftEmpty) {
  RegionFixture region;
  region.files["BASE.DAT"] = {Lines::Entry("ZZZ-01", 9, 9, 9, 4, 999, 7), Lines::Entry("KELP-01", 3, 1, 1, 1, 103, 84)};
  region.Write();
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind(std::string(kHeader) + ",,ZZZ-01,9,,9,,9,,999,,,,7,4\r\nKELP,Kelp Cove,", 0), 0u) << run.out;
  EXPECT_NE(run.err.find("1 entry with a site, space, context, bone, taxon, family or catching method that the "
                         "reference files do not hold"),
            std::string::npos);
}

TEST(ExportToolTest, SiteWithTheLongestCodeThatBeginsTheSpaceCode) {
  RegionFixture region;
  auto& sites = region.files["BAG.DAT"];
  sites.insert(sites.begin() + 2, Lines::Site(3, "OT", "Outer", 5, 40));
  sites[1] = "3";
  region.files["BASE.DAT"] = {Lines::Entry("OTPT-01", 1, 1, 1, 1, 101, 1), Lines::Entry("OTX", 1, 1, 1, 1, 101, 1)};
  region.Write();
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\r\nOTPT,Otter Point,OTPT-01,"), std::string::npos);
  EXPECT_NE(run.out.find("\r\nOT,Outer,OTX,"), std::string::npos);
}

TEST(ExportToolTest, ReadsAWorkingCopyNamedOnTheCommandLine) {
  RegionFixture region;
  region.Write();
  ASSERT_TRUE(WriteBytes(region / "delme.dat", Lines::Entry("OTPT-02", 2, 1, 2, 5, 102, 16) + "\r\n"));
  const ToolRun run = Export(region, {region / "DELME.DAT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kHeader) +
                         "OTPT,Otter Point,OTPT-02,2,Trench B,1,Floor,2,Vertebra,102,Clupea harengus,Clupeidae,Netting,"
                         "16,5\r\n");
}

struct NispCase {
  const char* grouping;
  std::string table;
};

TEST(ExportToolTest, NispSummaries) {
  RegionFixture region;
  // Two blocks of one space code share their contexts; taxon 999 is in no file.
  region.files["EQUIV.DAT"][6] = Lines::Space(2, "OTPT-01", "Trench A, east");
  region.files["BASE.DAT"] = {Lines::Entry("OTPT-01", 1, 2, 1, 3, 101, 15), Lines::Entry("OTPT-01", 2, 1, 2, 12, 102, 16),
                              Lines::Entry("OTPT-01", 1, 2, 2, 4, 101, 17), Lines::Entry("KELP-01", 3, 1, 1, 1, 999, 84)};
  region.Write();
  const std::vector<NispCase> cases = {
      {"taxon",
       "taxon number,taxon,family,entries,NISP\r\n101,Gadus morhua,Gadidae,2,7\r\n102,Clupea harengus,Clupeidae,1,12\r\n"
       "999,,,1,1\r\n"},
      {"family", "family number,family,entries,NISP\r\n10,Gadidae,2,7\r\n20,Clupeidae,1,12\r\n,,1,1\r\n"},
      {"element", "bone number,bone,entries,NISP\r\n1,Dentary,2,4\r\n2,Vertebra,2,16\r\n"},
      {"context",
       "space code,context number,context,entries,NISP\r\nKELP-01,1,Ash,1,1\r\nOTPT-01,1,Upper midden,1,12\r\n"
       "OTPT-01,2,Lower midden,2,7\r\n"},
  };
  for (const NispCase& c : cases) {
    SCOPED_TRACE(c.grouping);
    const ToolRun run = Export(region, {"--nisp", c.grouping});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.table);
  }
}

TEST(ExportToolTest, EmptyDatabaseGivesTheHeaderOnly) {
  RegionFixture region;
  region.files["BASE.DAT"] = {};
  region.Write();
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kHeader);
}

struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;  // after DIRECTORY CODE
  std::string removed;                 // a region file not written
  std::string err;                     // a fragment of the message
};

TEST(ExportToolTest, UsageErrorsAndMissingFilesEndWithStatusTwo) {
  const std::vector<FailureCase> cases = {
      {"unknown grouping", {"--nisp", "site"}, "", "--nisp takes taxon, family, element or context"},
      {"too many operands", {"a", "b"}, "", "too many operands"},
      {"missing database", {}, "BASE.DAT", "PACBASE.DAT: No such file or directory"},
      {"missing named database", {"nothere.dat"}, "", "cannot open nothere.dat: No such file or directory"},
      {"missing reference file", {}, "TAX.DAT", "PACTAX.DAT: No such file or directory"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture region;
    region.files.erase(c.removed);
    region.Write();
    const ToolRun run = Export(region, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  const ToolRun bare = RunTool(RunExport, {"--colour"});
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.err.find("Try 'bonarix-export --help'."), std::string::npos);
}

TEST(ExportToolTest, HelpGoesToStandardOutput) {
  const ToolRun run = RunTool(RunExport, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Usage: bonarix-export", 0), 0u);
  EXPECT_EQ(run.err, "");
}

// An output whose every write fails, like a full disk.
class FailingBuffer : public std::streambuf {
protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(ExportToolTest, FailedOutputIsNotReportedAsSuccess) {
  RegionFixture region;
  region.Write();
  const std::string directory = region.Directory();
  const char* argv[] = {"bonarix-export", directory.c_str(), "PAC"};
  FailingBuffer failing;
  std::ostream out(&failing);
  std::ostringstream err;
  EXPECT_EQ(RunExport(3, argv, out, err), 2);
  EXPECT_NE(err.str().find("writing the output failed"), std::string::npos);
}

}  // namespace
