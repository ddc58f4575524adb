/*
 * Runs the exporter on region files that a fixture writes and compares its rows, messages and exit
 * status, mostly byte for byte. A test usually fills the recorded region, edits its lines in
 * memory, writes them to disk and then calls Export; an edit made after the writing would not
 * reach the run. Expected tables are put together from one header and three rows that match the
 * recorded entries. The statuses seen here are 0 for a finished export, 1 when lines or entries
 * were left out and 2 when the run was refused or failed. The tests that inject or count file
 * operations share FileFaults' static state, so they reset it before and after the run.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/FileFaults.h"
#include "tests/support/RegionFixture.h"
#include "tests/tools/ToolRun.h"
#include "tools/ExportTool.h"

namespace {

// Adjacent literals are joined, so element_number is one column name although it is split here.
// The line column is the entry's line in the database, counted from 1.
constexpr const char* kHeader =
    "region,line,site_code,site,space_code,space_number,space,context_number,context,element_"
    "number,element,"
    "taxon_number,taxon,family,catching_method,bag_number,bones\r\n";
// The fixture's three entries as rows.
constexpr const char* kRow1 =
    "PAC,1,OTPT,Otter Point,OTPT-01,1,Trench A,2,Lower midden,1,Dentary,101,Gadus "
    "morhua,Gadidae,Line fishing,15,3\r\n";
// Rows 1 and 2 share a site but differ in space and bag, which the filter tests use to tell them
// apart.
constexpr const char* kRow2 =
    "PAC,2,OTPT,Otter Point,OTPT-02,2,Trench B,1,Floor,2,Vertebra,102,Clupea "
    "harengus,Clupeidae,Netting,16,12\r\n";
// The one recorded entry of site KELP, with the highest bag, 84.
constexpr const char* kRow3 =
    "PAC,3,KELP,Kelp Cove,KELP-01,3,Unit 1,1,Ash,1,Dentary,103,Salmo salar,Salmonidae,Line "
    "fishing,84,1\r\n";

// DIRECTORY and CODE come first, so a bare word in more is taken as the third operand, the
// database to read, and words with dashes as options.
ToolRun Export(const RegionFixture& region, std::vector<std::string> more = {}) {
  std::vector<std::string> words = {region.DataDirectory(), "PAC"};
  words.insert(words.end(), more.begin(), more.end());
  return RunTool(RunExport, words);
}

TEST(ExportToolTest, WritesEveryEntryWithItsNames) {
  RegionFixture region;
  region.FillRecordedRegion();
  // A comma and quotes in the name force a quoted field with its inner quotes doubled. Taxon 101
  // is in the first entry alone, so the other two rows stay as recorded.
  region.files["FISH.DAT"][2] = FishLine("Gadus morhua, \"cod\"", 101, 10, 40);
  region.WriteFiles();
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      run.out,
      std::string(kHeader) +
          "PAC,1,OTPT,Otter Point,OTPT-01,1,Trench A,2,Lower midden,1,Dentary,101,\"Gadus morhua, "
          "\"\"cod\"\"\",Gadidae,Line fishing,15,3\r\n" +
          kRow2 + kRow3);
}

// The guide's pandas reading, as it stands there: the code columns read as text, so that site
// codes of digits keep their leading zeros (read without it, 0042 becomes 42).
TEST(ExportToolTest, PandasReadsTheCodeColumnsAsText) {
  RegionFixture region;
  region.FillRecordedRegion();
  // The codes are replaced in all the region's files together, because entries find their spaces
  // and sites by code; changing one file would break the match and leave names empty.
  for (auto& [name, lines] : region.files) {
    for (std::string& line : lines) {
      // The digits are as long as the letters they replace, so nothing moves in lines laid out by
      // column.
      for (const auto& [code, digits] : {std::pair{"OTPT", "0042"}, std::pair{"KELP", "0107"}}) {
        // Searching from the start again each time ends, because the digits put in never contain
        // the code being looked for.
        for (std::size_t at; (at = line.find(code)) != std::string::npos;)
          line.replace(at, 4, digits);
      }
    }
  }
  region.WriteFiles();
  const ToolRun run = Export(region);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string csv = region.WorkPath("pacific-entries.csv");
  ASSERT_TRUE(WriteBytes(csv, run.out));
  // The second read leaves out dtype to show the loss: pandas takes 0042 for a number and prints
  // 42. The space code 0042-01 holds a dash and would stay text either way.
  const std::string script =
      "import pandas, sys\n"
      "entries = pandas.read_csv(sys.argv[1], dtype={'region': str, 'site_code': str, "
      "'space_code': str})\n"
      "print(entries.loc[0, 'site_code'], entries.loc[0, 'space_code'], "
      "pandas.read_csv(sys.argv[1]).loc[0, "
      "'site_code'], sep='|')\n";
  ASSERT_TRUE(WriteBytes(region.WorkPath("read.py"), script));
  const std::string printed = region.WorkPath("printed.txt");
  // std::system gives back a status and no text, so the script's output goes through a file.
  const std::string command =
      "/usr/bin/python3 '" + region.WorkPath("read.py") + "' '" + csv + "' > '" + printed + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadBytes(printed), std::optional<std::string>("0042|0042-01|42\n"));
}

struct EncodingCase {
  const char* name;
  std::vector<std::string> options;
  std::string begins;  // the output's first bytes
  std::string row;     // the first entry's row
};

TEST(ExportToolTest, NamesAreUtf8UnlessTheLabsBytesAreAskedFor) {
  RegionFixture region;
  region.FillRecordedRegion();
  // A taxon, a bone and a space in Windows-1252: a grave, e acute, the euro sign.
  region.files["FISH.DAT"][2] = FishLine("Gadus morhu\xE0", 101, 10, 40);
  region.files["ANAT.DAT"][2] = BoneLine(1, "Dent\xE9");
  region.files["EQUIV.DAT"][2] = SpaceLine(1, "OTPT-01", "Trench \x80");
  // With a single entry, everything after the header is the one row a case expects.
  region.files["BASE.DAT"] = {EntryText("OTPT-01", 1, 2, 1, 3, 101, 15)};
  region.WriteFiles();
  // One byte in Windows-1252 becomes two or three in UTF-8: E0 turns into C3 A0, E9 into C3 A9,
  // and 80, the euro sign, into E2 82 AC.
  const std::string utf8Row =
      "PAC,1,OTPT,Otter Point,OTPT-01,1,Trench \xE2\x82\xAC,2,Lower "
      "midden,1,Dent\xC3\xA9,101,Gadus morhu\xC3\xA0,"
      "Gadidae,Line fishing,15,3\r\n";
  // The option's value is given once as a separate word and once after an equals sign, so both
  // spellings are covered.
  const std::vector<EncodingCase> cases = {
      {"default", {}, "region,", utf8Row},
      {"utf-8", {"--encoding", "utf-8"}, "region,", utf8Row},
      {"bom", {"--bom"}, "\xEF\xBB\xBFregion,", utf8Row},
      {"cp1252",
       {"--encoding=cp1252"},
       "region,",
       "PAC,1,OTPT,Otter Point,OTPT-01,1,Trench \x80,2,Lower midden,1,Dent\xE9,101,Gadus "
       "morhu\xE0,Gadidae,"
       "Line fishing,15,3\r\n"},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Export(region, c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(c.begins, 0), 0u);
    // The row starts after the first line end, which steps over the header and, in the bom case,
    // the three bytes before it.
    EXPECT_EQ(run.out.substr(run.out.find("\r\n") + 2), c.row);
  }
}

TEST(ExportToolTest, ReportsEveryLineThatIsNotAnEntry) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::string good = EntryText("KELP-01", 3, 1, 1, 1, 103, 84) + "\r\n";
  ASSERT_TRUE(
      WriteBytes(region.FilePath("BASE.DAT"), good + "OTPT-01     1     2\r\n" + "\r\n" + good +
                                                  std::string("x\0y\r\n", 5) + good +
                                                  EntryText("KELP-01", 3, 1, 1, 1, 103, 85)));
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 1);
  const std::string row =
      ",KELP,Kelp Cove,KELP-01,3,Unit 1,1,Ash,1,Dentary,103,Salmo salar,Salmonidae,Line "
      "fishing,84,1\r\n";
  // Rows keep the line numbers of the file, so they go 1, 4, 6 and not 1, 2, 3. The parentheses
  // make each sum start from a std::string; without them two character pointers would be added,
  // which does not compile.
  EXPECT_EQ(run.out, kHeader + ("PAC,1" + row) + ("PAC,4" + row) + ("PAC,6" + row));
  const std::string path = region.FilePath("BASE.DAT");
  EXPECT_EQ(run.err, path +
                         ":2: not an entry (the last six fields should be whole numbers, but "
                         "\"OTPT-01\" is not one): "
                         "\"OTPT-01     1     2\"\n" +
                         path + ":3: not an entry (the line is empty): \"\"\n" + path +
                         ":5: not an entry (it holds a NUL byte in column 1): \"x\\x00y\"\n" +
                         path +
                         ":7: not an entry (it has no line end, so the file may have been cut "
                         "short): \"KELP-01     3     1     "
                         "1     1   103    85\"\n"
                         "bonarix-export: 4 lines of " +
                         path + " not exported\n");
}

TEST(ExportToolTest, CtrlZEndsTheDataAndTheLinesAfterItAreCounted) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.files["BASE.DAT"][1] = "\x1a" + region.files["BASE.DAT"][1];
  region.WriteFiles();
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.find("OTPT-02"), std::string::npos);
  EXPECT_NE(run.out.find("OTPT-01"), std::string::npos);
  EXPECT_NE(run.err.find(":2: a Ctrl-Z in column 0 ends the data, as it does for the program's "
                         "working copy: 2 lines "
                         "after it not exported"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("2 lines of"), std::string::npos);
}

TEST(ExportToolTest, NamesMissingFromTheReferenceFilesAreLeftEmptyAndReported) {
  RegionFixture region;
  region.FillRecordedRegion();
  // The first entry matches nothing in the reference files: no site code begins ZZZ-01, and its
  // space, context, bone and taxon are unknown.
  region.files["BASE.DAT"] = {EntryText("ZZZ-01", 9, 9, 9, 4, 999, 7),
                              EntryText("KELP-01", 3, 1, 1, 1, 103, 84)};
  region.WriteFiles();
  const std::string note =
      "1 entry with a site, space, context, bone, taxon, family or catching method that the "
      "reference files do not hold";
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 0);
  // Numbers and codes from the entry are kept and just the looked-up names stay blank. The entry
  // is still exported, so the status is 0, and it counts once in the note however many of its
  // names are missing.
  EXPECT_EQ(
      run.out.rfind(
          std::string(kHeader) + "PAC,1,,,ZZZ-01,9,,9,,9,,999,,,,7,4\r\nPAC,2,KELP,Kelp Cove,", 0),
      0u)
      << run.out;
  EXPECT_NE(run.err.find(note), std::string::npos);
  const ToolRun nisp = Export(region, {"--nisp", "taxon"});
  EXPECT_EQ(nisp.status, 0);
  EXPECT_NE(nisp.err.find(note), std::string::npos) << nisp.err;
}

TEST(ExportToolTest, SiteWithTheLongestCodeThatBeginsTheSpaceCode) {
  RegionFixture region;
  region.FillRecordedRegion();
  auto& sites = region.files["BAG.DAT"];
  // OT is put ahead of OTPT, so taking the first site whose code begins OTPT-01 would wrongly give
  // Outer.
  sites.insert(sites.begin() + 2, SiteLine(3, "OT", "Outer", 5, 40));
  // The second line holds the number of sites. It has to grow with the record added, as sites
  // beyond the count are not read.
  sites[1] = "3";
  region.files["BASE.DAT"] = {EntryText("OTPT-01", 1, 1, 1, 1, 101, 1),
                              EntryText("OTX", 1, 1, 1, 1, 101, 1)};
  region.WriteFiles();
  const ToolRun run = Export(region);
  EXPECT_EQ(run.status, 0);
  // OTPT-01 begins with both codes and goes to the longer one; OTX begins with OT alone.
  EXPECT_NE(run.out.find("\r\nPAC,1,OTPT,Otter Point,OTPT-01,"), std::string::npos);
  EXPECT_NE(run.out.find("\r\nPAC,2,OT,Outer,OTX,"), std::string::npos);
}

TEST(ExportToolTest, ReadsAWorkingCopyNamedOnTheCommandLine) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  // The file is written in lower case and asked for in upper case, so the run also shows that a
  // name is found whatever its case.
  ASSERT_TRUE(
      WriteBytes(region.WorkPath("delme.dat"), EntryText("OTPT-02", 2, 1, 2, 5, 102, 16) + "\r\n"));
  const ToolRun run = Export(region, {region.WorkPath("DELME.DAT")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kHeader) +
                         "PAC,1,OTPT,Otter Point,OTPT-02,2,Trench B,1,Floor,2,Vertebra,102,Clupea "
                         "harengus,Clupeidae,"
                         "Netting,16,5\r\n");
}

struct FilterCase {
  std::vector<std::string> options;
  std::string rows;
};

TEST(ExportToolTest, FiltersBySiteSpaceAndBags) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  // A bag range includes both its ends: 16-84 keeps bags 16 and 84. Filters given together must
  // all hold, so OTPT with 16-100 drops bag 15 of the same site. A filter that matches nothing
  // still gives the header and status 0.
  const std::vector<FilterCase> cases = {
      {{"--site", "OTPT"}, std::string(kRow1) + kRow2},
      {{"--site", "KELP"}, kRow3},
      {{"--site", "OT"}, ""},  // a site is named by its whole code
      {{"--space", "OTPT-02"}, kRow2},
      {{"--bags", "16-84"}, std::string(kRow2) + kRow3},
      {{"--bags", "15-15"}, kRow1},
      {{"--site", "OTPT", "--bags", "16-100"}, kRow2},
  };
  for (const FilterCase& c : cases) {
    // The trace reads the second word, so a case needs an option and its value.
    SCOPED_TRACE(c.options.front() + " " + c.options[1]);
    const ToolRun run = Export(region, c.options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kHeader + c.rows);
  }
}

TEST(ExportToolTest, AllRegionsOfTheProfileInOneTable) {
  RegionFixture pacific;
  pacific.FillRecordedRegion();
  pacific.WriteFiles();
  RegionFixture north;
  north.FillRecordedRegion();
  north.files["BASE.DAT"] = {EntryText("KELP-01", 3, 1, 1, 2, 103, 90)};
  north.WriteFiles();
  for (const std::string name :
       {"FISH.DAT", "ANAT.DAT", "TAX.DAT", "CATCH.DAT", "EQUIV.DAT", "BAG.DAT", "BASE.DAT"}) {
    // The fixture names its files for PAC, so the second region's are renamed to begin with NOR,
    // the code the profile gives it.
    ASSERT_EQ(std::rename(north.FilePath(name).c_str(), north.WorkPath("NOR" + name).c_str()), 0);
  }
  const std::string profile = pacific.WorkPath("BONARIX.RUV");
  // PAC has nothing after its comma, and its files lie beside the profile; NOR names its own
  // folder. PAC comes first in the output as it does in the profile, though NOR sorts before it.
  ASSERT_TRUE(WriteBytes(
      profile, "[Regions]\r\nPAC=Pacific,\r\nNOR=North," + north.DataDirectory() + "\r\n"));
  const ToolRun run = RunTool(RunExport, {"--profile", profile, "--all"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            std::string(kHeader) + kRow1 + kRow2 + kRow3 +
                "NOR,1,KELP,Kelp Cove,KELP-01,3,Unit 1,1,Ash,1,Dentary,103,Salmo salar,Salmonidae,"
                "Line fishing,90,2\r\n");
  // Both regions have a site KELP, and they stay separate groups. The percentages are of the bones
  // of both regions, 1 + 15 + 2 = 18, so PAC's KELP has 1/18 = 5.56 and NOR's 2/18 = 11.11.
  const ToolRun nisp = RunTool(RunExport, {"--profile", profile, "--all", "--nisp", "site"});
  EXPECT_EQ(nisp.out,
            "row_kind,region,site_code,site,entries,nisp,nisp_percent\r\ngroup,PAC,KELP,Kelp "
            "Cove,1,1,5.56\r\n"
            "group,PAC,OTPT,Otter Point,2,15,83.33\r\ngroup,NOR,KELP,Kelp "
            "Cove,1,2,11.11\r\ntotal,,,,4,18,100.00\r\n");
}

struct NispCase {
  const char* grouping;
  std::string table;
};

TEST(ExportToolTest, NispSummaries) {
  RegionFixture region;
  region.FillRecordedRegion();
  // Two blocks of one space code share their contexts; taxon 999 is in no file.
  region.files["EQUIV.DAT"][6] = SpaceLine(2, "OTPT-01", "Trench A, east");
  // The bones are 3 + 12 + 4 + 1 = 20, so taxon 101 with 3 + 4 = 7 has 35.00 percent.
  region.files["BASE.DAT"] = {
      EntryText("OTPT-01", 1, 2, 1, 3, 101, 15), EntryText("OTPT-01", 2, 1, 2, 12, 102, 16),
      EntryText("OTPT-01", 1, 2, 2, 4, 101, 17), EntryText("KELP-01", 3, 1, 1, 1, 999, 84)};
  region.WriteFiles();
  // Family and method come from the taxon's record, so the bone of taxon 999 falls in a group with
  // an empty number, listed last, and still counts in the total. The context summary leaves out
  // the space number, since both blocks share their contexts. Unlike the long form, the wide cross
  // tables write 0 for a pair without bones, and a column title with a comma is quoted like a
  // field.
  const std::vector<NispCase> cases = {
      {"taxon",
       "row_kind,region,taxon_number,taxon,family,entries,nisp,nisp_percent\r\n"
       "group,PAC,101,Gadus morhua,Gadidae,2,7,35.00\r\n"
       "group,PAC,102,Clupea "
       "harengus,Clupeidae,1,12,60.00\r\ngroup,PAC,999,,,1,1,5.00\r\ntotal,,,,,4,20,100.00\r\n"},
      {"family",
       "row_kind,region,family_number,family,entries,nisp,nisp_percent\r\n"
       "group,PAC,10,Gadidae,2,7,35.00\r\ngroup,PAC,20,Clupeidae,1,12,60.00\r\n"
       "group,PAC,,,1,1,5.00\r\ntotal,,,,4,20,100.00\r\n"},
      {"method",
       "row_kind,region,method_number,catching_method,entries,nisp,nisp_percent\r\n"
       "group,PAC,1,Line fishing,2,7,35.00\r\n"
       "group,PAC,2,Netting,1,12,60.00\r\ngroup,PAC,,,1,1,5.00\r\ntotal,,,,4,20,100.00\r\n"},
      {"element",
       "row_kind,region,element_number,element,entries,nisp,nisp_percent\r\n"
       "group,PAC,1,Dentary,2,4,20.00\r\ngroup,PAC,2,Vertebra,2,16,80.00\r\n"
       "total,,,,4,20,100.00\r\n"},
      {"context",
       "row_kind,region,space_code,context_number,context,entries,nisp,nisp_percent\r\n"
       "group,PAC,KELP-01,1,Ash,1,1,5.00\r\n"
       "group,PAC,OTPT-01,1,Upper midden,1,12,60.00\r\n"
       "group,PAC,OTPT-01,2,Lower midden,2,7,35.00\r\ntotal,,,,,4,20,100.00\r\n"},
      {"space",
       "row_kind,region,space_code,space_number,space,entries,nisp,nisp_percent\r\n"
       "group,PAC,KELP-01,3,Unit 1,1,1,5.00\r\n"
       "group,PAC,OTPT-01,1,Trench A,2,7,35.00\r\n"
       "group,PAC,OTPT-01,2,\"Trench A, east\",1,12,60.00\r\ntotal,,,,,4,20,100.00\r\n"},
      {"site",
       "row_kind,region,site_code,site,entries,nisp,nisp_percent\r\n"
       "group,PAC,KELP,Kelp Cove,1,1,5.00\r\ngroup,PAC,OTPT,Otter Point,3,19,95.00\r\n"
       "total,,,,4,20,100.00\r\n"},
      {"element,site",
       "row_kind,region,element_number,element,KELP Kelp Cove,OTPT Otter "
       "Point,total\r\ngroup,PAC,1,Dentary,1,3,4\r\n"
       "group,PAC,2,Vertebra,0,16,16\r\ntotal,,,,1,19,20\r\n"},
      {"site,space",
       "row_kind,region,site_code,site,KELP-01 3 Unit 1,OTPT-01 1 Trench A,\"OTPT-01 2 Trench A, "
       "east\",total\r\n"
       "group,PAC,KELP,Kelp Cove,1,0,0,1\r\ngroup,PAC,OTPT,Otter "
       "Point,0,7,12,19\r\ntotal,,,,1,7,12,20\r\n"},
  };
  for (const NispCase& c : cases) {
    SCOPED_TRACE(c.grouping);
    const ToolRun run = Export(region, {"--nisp", c.grouping});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.table);
  }
}

TEST(ExportToolTest, NispLeavesOutEntriesWithoutBonesAndSaysSo) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.files["BASE.DAT"] = {EntryText("OTPT-01", 1, 2, 1, 3, 101, 15),
                              EntryText("OTPT-01", 1, 2, 1, 0, 101, 16),
                              EntryText("OTPT-01", 1, 2, 1, -2, 101, 17)};
  region.WriteFiles();
  const ToolRun run = Export(region, {"--nisp", "taxon"});
  // Leaving entries out changes the result, so the status is 1 even though a table was written.
  // The two entries count neither as entries nor as bones, which makes the remaining 3 bones
  // 100.00 percent.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "row_kind,region,taxon_number,taxon,family,entries,nisp,nisp_percent\r\n"
            "group,PAC,101,Gadus morhua,Gadidae,1,3,100.00\r\n"
            "total,,,,,1,3,100.00\r\n");
  const std::string path = region.FilePath("BASE.DAT");
  EXPECT_EQ(run.err, path + ":2: an entry of 0 bones is left out of the NISP\n" + path +
                         ":3: an entry of -2 bones is left out of the NISP\n"
                         "bonarix-export: 2 entries with no bones left out of the NISP\n");
  // The rows keep them: they are what the database holds.
  EXPECT_EQ(Export(region).status, 0);
}

TEST(ExportToolTest, EmptyDatabaseGivesTheHeaderOnly) {
  RegionFixture region;
  region.FillRecordedRegion();
  // A database without lines is a valid empty one; a database that is missing ends with status 2,
  // as a case further down shows.
  region.files["BASE.DAT"] = {};
  region.WriteFiles();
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

TEST(ExportToolTest, UsageErrorsAndUnreadableFilesEndWithStatusTwo) {
  // Options that clash are refused, not silently dropped: the byte order mark with cp1252, two
  // databases at once, or a filter with a load. "too many operands" takes two extra words, as one
  // is allowed: the database to read.
  const std::vector<FailureCase> cases = {
      {"unknown grouping", {"--nisp", "bag"}, "", "--nisp takes taxon, family, method, element"},
      {"unknown cross grouping", {"--nisp", "taxon,bag"}, "", "--nisp takes taxon"},
      {"unknown encoding", {"--encoding", "latin9"}, "", "--encoding takes utf-8 or cp1252"},
      {"bom with the lab's bytes",
       {"--encoding", "cp1252", "--bom"},
       "",
       "cannot be used with --encoding cp1252"},
      {"bags without a range", {"--bags", "12"}, "", "--bags takes FROM-TO"},
      {"bags backwards", {"--bags", "20-10"}, "", "--bags takes FROM-TO"},
      {"bags not numbers", {"--bags", "a-b"}, "", "--bags takes FROM-TO"},
      {"all without a profile", {"--all"}, "", "--all needs --profile FILE"},
      {"two databases",
       {"--sqlite", "a.db", "--postgres", "dbname=x"},
       "",
       "cannot be used together"},
      {"load with a filter",
       {"--sqlite", "a.db", "--site", "OTPT"},
       "",
       "cannot be used with --nisp"},
      {"load with the lab's bytes",
       {"--sqlite", "a.db", "--encoding", "cp1252"},
       "",
       "a database holds UTF-8 text"},
      {"too many operands", {"a", "b"}, "", "too many operands"},
      {"missing database", {}, "BASE.DAT", "PACBASE.DAT: No such file or directory"},
      {"missing named database",
       {"nothere.dat"},
       "",
       "cannot open nothere.dat: No such file or directory"},
      {"missing reference file", {}, "TAX.DAT", "PACTAX.DAT: No such file or directory"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture region;
    region.FillRecordedRegion();
    // An empty name matches no file, so the cases that remove nothing keep the region whole.
    region.files.erase(c.removed);
    region.WriteFiles();
    const ToolRun run = Export(region, c.arguments);
    EXPECT_EQ(run.status, 2);
    // Nothing may be printed before the failure is known, not even the header, or a redirected
    // output would look like an export.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  const ToolRun bare = RunTool(RunExport, {"--colour"});
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.err.find("Try 'bonarix-export --help'."), std::string::npos);
}

// The reference files are streamed as the program reads them, never held whole: a file is read
// only as far as its count reaches, and a long line piece by piece, so neither a large file nor
// a long line costs memory (or, once in the reader's memory, a search through the rest of the
// file at every piece), and the rows come out as they always did.
TEST(ExportToolTest, ReferenceFilesAreReadAsFarAsTheirCountsReachAndRowsStayTheSame) {
  const std::string expected = std::string(kHeader) + kRow1 + kRow2 + kRow3;
  {
    SCOPED_TRACE("8 MB after the sites BAG.DAT counts");
    RegionFixture region;
    region.FillRecordedRegion();
    // 100000 lines of 80 characters lie beyond the sites the file's count covers, so a reader that
    // stops at the count never gets to them.
    for (int i = 0; i < 100000; ++i) region.files["BAG.DAT"].push_back(std::string(80, 'x'));
    region.WriteFiles();
    // Reset before the run leaves the fixture's own file work out of the count, and the count is
    // taken before the second reset clears it.
    FileFaults::Reset();
    const ToolRun run = Export(region);
    const int reads = FileFaults::Calls(FileOp::Read);
    FileFaults::Reset();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_LE(reads, 14) << "each of the seven files in a block, and the end of the database";
  }
  {
    SCOPED_TRACE("a line of 2 MB among the families TAX.DAT counts");
    RegionFixture region;
    region.FillRecordedRegion();
    region.files["TAX.DAT"].push_back(std::string(2 << 20, 'x'));
    // The count is far beyond the lines there are, so reading goes on to the end of the file and
    // has to pass the long line. Running out of lines before the count is reached is not an error.
    region.files["TAX.DAT"][1] = "99999";
    region.WriteFiles();
    const ToolRun run = Export(region);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }
}

TEST(ExportToolTest, AReferenceFileThatCannotBeReadIsAnErrorNotBlankNames) {
  {
    SCOPED_TRACE("read error");
    RegionFixture region;
    region.FillRecordedRegion();
    region.WriteFiles();
    FileFaults::Reset();
    FileFaults::FailNth(FileOp::Read, 1, EIO);  // the first read is FISH.DAT's
    const ToolRun run = Export(region);
    // The injected fault is cleared before the checks, so it cannot carry over into another test's
    // reads.
    FileFaults::Reset();
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "bonarix-export: cannot read " + region.FilePath("FISH.DAT") +
                           ": Input/output error\n");
  }
  for (const std::string name : {"FISH.DAT", "EQUIV.DAT", "BAG.DAT"}) {
    SCOPED_TRACE(name);
    RegionFixture region;
    region.FillRecordedRegion();
    // The name is left out of the files written, so that a directory can be made under it.
    region.files.erase(name);
    region.WriteFiles();
    ASSERT_TRUE(std::filesystem::create_directory(region.FilePath(name)));
    // Rows and summaries are both tried, since blank names in either would look like a finished
    // export.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--nisp", "taxon"}}) {
      const ToolRun run = Export(region, options);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      // Only a regular file is opened: a directory is refused at the open.
      EXPECT_EQ(run.err,
                "bonarix-export: cannot open " + region.FilePath(name) + ": Is a directory\n");
    }
  }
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
  // Returning end of file tells the stream that the character was not taken, and the stream then
  // marks itself bad.
  int_type overflow(int_type) override { return traits_type::eof(); }
  // 0 characters taken is fewer than any non-empty write asks for, which marks the stream bad as
  // well; between them the two overrides cover single characters and whole strings.
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(ExportToolTest, FailedOutputIsNotReportedAsSuccess) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::string directory = region.DataDirectory();
  // The arguments are built by hand because the run needs this test's failing stream as its
  // output. The program's name is argv[0], so the count is 3, and directory is a named variable so
  // that the pointer stays valid during the call.
  const char* argv[] = {"bonarix-export", directory.c_str(), "PAC"};
  // The buffer is declared before the stream that points to it, so it is destroyed after it.
  FailingBuffer failing;
  std::ostream out(&failing);
  std::ostringstream err;
  // The stream throws nothing by default, so the tool has to look at its state to notice the loss;
  // the export is otherwise sound, and status 2 comes from the output alone.
  EXPECT_EQ(RunExport(3, argv, out, err), 2);
  EXPECT_NE(err.str().find("writing the output failed"), std::string::npos);
}

}  // namespace
