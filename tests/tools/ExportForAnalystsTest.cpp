// The export as an analyst meets it: the NISP tables read back by pandas, text that a spreadsheet
// would run as a formula, and a report of problems that stays short however many lines have one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/RegionFixture.h"
#include "tests/tools/ToolRun.h"
#include "tools/ExportTool.h"

namespace {

// Runs the exporter in process on a fixture region and checks its CSV, its messages and its exit
// status. Export puts the region's directory and code before the options a test adds; where the
// numbers matter more than the bytes, RunPandas writes the captured tables to files and compares
// what a Python script prints about them. FillNispRegion supplies the entries that the grouping
// tests share. Changes to a region's files have to come before WriteFiles, and WriteFiles before
// Export, because the exporter reads the files from disk.
ToolRun Export(const RegionFixture& region, std::vector<std::string> more) {
  std::vector<std::string> words = {region.DataDirectory(), "PAC"};
  words.insert(words.end(), more.begin(), more.end());
  return RunTool(RunExport, words);
}

// What script prints when Debian's python3 (where python3-pandas is installed) runs it on the
// tables, each written to a file of the region's work folder; "failed" when it fails.
std::string RunPandas(const RegionFixture& region, const std::string& script,
                      const std::vector<std::string>& tables) {
  // The single quotes keep a path with spaces one shell word.
  std::string command = "/usr/bin/python3 '" + region.WorkPath("read.py") + "'";
  // The import is put in front here, so the scripts below can use pandas and sys.argv at once.
  if (!WriteBytes(region.WorkPath("read.py"), "import pandas, sys\n" + script)) return "failed";
  // sys.argv[0] is the script, so table 0 is sys.argv[1] and table 1 is sys.argv[2]; the order of
  // tables is the order the script sees.
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::string path = region.WorkPath("table" + std::to_string(i) + ".csv");
    if (!WriteBytes(path, tables[i])) return "failed";
    command += " '" + path + "'";
  }
  // The pipe carries standard output alone. A Python traceback goes to the test's own standard
  // error, where it explains a "failed".
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "failed";
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose waits for the script and gives its wait status. It comes after the loop has read to the
  // end, since closing earlier could cut the script off while it still prints.
  const int status = pclose(pipe);
  // What a script printed before it failed is dropped, so half an answer cannot pass for a whole
  // one.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "failed";
}

// Three taxa over three contexts of two spaces, not every pair present.
void FillNispRegion(RegionFixture& region) {
  // The recorded region supplies the names; its entries are then replaced. EntryText takes space
  // code, space number, context, element, bones, taxon and bag. By taxon the bones are 3 + 4 + 5 =
  // 12 for 101, 12 for 102 and 1 for 103, 25 together, and they fill four of the nine pairs of
  // taxon and context.
  region.FillRecordedRegion();
  region.files["BASE.DAT"] = {
      EntryText("OTPT-01", 1, 2, 1, 3, 101, 15), EntryText("OTPT-01", 1, 1, 2, 12, 102, 16),
      EntryText("OTPT-01", 1, 2, 2, 4, 101, 17), EntryText("KELP-01", 3, 1, 1, 1, 103, 84),
      EntryText("KELP-01", 3, 1, 2, 5, 101, 85)};
  region.WriteFiles();
}

TEST(ExportForAnalystsTest, NispGroupsAndTheTotalAreToldApartByRowKind) {
  RegionFixture region;
  FillNispRegion(region);
  const ToolRun run = Export(region, {"--nisp", "taxon"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The total repeats the groups' bones, so summing the whole nisp column would give 50 instead of
  // 25; row_kind lets a reader filter it out. The total's region is empty, which pandas reads as
  // missing, while int64 shows that the nisp column has no empty cell.
  const std::string script =
      "table = pandas.read_csv(sys.argv[1])\n"
      "groups = table[table.row_kind == 'group']\n"
      "total = table[table.row_kind == 'total']\n"
      "print(sorted(table.row_kind.unique()), len(total), total.region.isna().all(), "
      "str(table.nisp.dtype))\n"
      "print(groups.nisp.sum() == total.nisp.item(), groups.entries.sum() == "
      "total.entries.item())\n"
      "print(groups.set_index('taxon').nisp.to_dict())\n";
  EXPECT_EQ(RunPandas(region, script, {run.out}),
            "['group', 'total'] 1 True int64\n"
            "True True\n"
            "{'Gadus morhua': 12, 'Clupea harengus': 12, 'Salmo salar': 1}\n");
}

struct LongCase {
  const char* grouping;
  std::string table;
};

// The long form holds the pairs that have bones, in the wide table's order: rows first, then the
// columns as they stand across.
TEST(ExportForAnalystsTest, LongCrossTableHasOneRowPerPairThatHoldsBones) {
  RegionFixture region;
  FillNispRegion(region);
  // Ash comes before Lower midden under taxon 101 although its entry is the last in BASE.DAT: the
  // order is that of the space codes, not of the file. The 7 is 3 + 4, two elements from one
  // context. In the second table the 6 is 1 + 5, two taxa from Ash.
  const std::vector<LongCase> cases = {
      {"taxon,context",
       "region,taxon_number,taxon,family,space_code,context_number,context,nisp\r\n"
       "PAC,101,Gadus morhua,Gadidae,KELP-01,1,Ash,5\r\n"
       "PAC,101,Gadus morhua,Gadidae,OTPT-01,2,Lower midden,7\r\n"
       "PAC,102,Clupea harengus,Clupeidae,OTPT-01,1,Upper midden,12\r\n"
       "PAC,103,Salmo salar,Salmonidae,KELP-01,1,Ash,1\r\n"},
      // A title the rows already have is told apart.
      {"context,space",
       "region,space_code,context_number,context,space_code_across,space_number,space,nisp\r\n"
       "PAC,KELP-01,1,Ash,KELP-01,3,Unit 1,6\r\n"
       "PAC,OTPT-01,1,Upper midden,OTPT-01,1,Trench A,12\r\n"
       "PAC,OTPT-01,2,Lower midden,OTPT-01,1,Trench A,7\r\n"},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.grouping);
    const ToolRun run = Export(region, {"--nisp", c.grouping, "--long"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.table);
  }
  // One grouping has no columns to lay out, so the option is refused and not ignored.
  const ToolRun lone = Export(region, {"--nisp", "taxon", "--long"});
  EXPECT_EQ(lone.status, 2);
  EXPECT_NE(lone.err.find("--long lays out a cross table: it needs --nisp ROWS,COLUMNS"),
            std::string::npos)
      << lone.err;
}

TEST(ExportForAnalystsTest, LongAndWideCrossTablesHoldTheSameCounts) {
  RegionFixture region;
  FillNispRegion(region);
  const ToolRun wide = Export(region, {"--nisp", "taxon,context"});
  const ToolRun longForm = Export(region, {"--nisp", "taxon,context", "--long"});
  ASSERT_EQ(wide.status, 0) << wide.err;
  ASSERT_EQ(longForm.status, 0) << longForm.err;
  // The wide table's cells by pandas' melt, against the long rows with their columns' labels.
  const std::string script =
      "wide = pandas.read_csv(sys.argv[1])\n"
      "long = pandas.read_csv(sys.argv[2])\n"
      "keys = ['region', 'taxon_number', 'taxon', 'family']\n"
      "cells = wide[wide.row_kind == 'group'].drop(columns=['row_kind', 'total'])\n"
      "cells = cells.melt(id_vars=keys, var_name='label', value_name='nisp')\n"
      "cells = cells[cells.nisp != 0]\n"
      "long['label'] = long.space_code + ' ' + long.context_number.astype(str) + ' ' + "
      "long.context\n"
      "pairs = lambda table: sorted(zip(table.taxon_number, table.label, table.nisp))\n"
      "print(len(cells), pairs(cells) == pairs(long))\n"
      "print(long.nisp.sum() == wide.loc[wide.row_kind == 'total', 'total'].item())\n"
      "print(long.groupby('taxon').nisp.sum().to_dict() == wide[wide.row_kind == "
      "'group'].set_index('taxon')"
      "['total'].to_dict())\n";
  EXPECT_EQ(RunPandas(region, script, {wide.out, longForm.out}), "4 True\nTrue\nTrue\n");
}

struct FormulaCase {
  std::string name;         // as FISH.DAT holds it
  std::string plain;        // its field without --spreadsheet
  std::string spreadsheet;  // and with it
};

TEST(ExportForAnalystsTest, SpreadsheetKeepsTextThatLooksLikeAFormulaAsText) {
  // The first name holds a comma and quotes, so its field is quoted and the apostrophe goes inside
  // the quotes, directly before the equals sign. In the last name the equals sign is not the first
  // character, so nothing is added.
  const std::vector<FormulaCase> cases = {
      {"=HYPERLINK(\"http://x.example/\",\"cod\")",
       "\"=HYPERLINK(\"\"http://x.example/\"\",\"\"cod\"\")\"",
       "\"'=HYPERLINK(\"\"http://x.example/\"\",\"\"cod\"\")\""},
      {"+Gadus", "+Gadus", "'+Gadus"},
      {"-Gadus", "-Gadus", "'-Gadus"},
      {"@SUM(A1)", "@SUM(A1)", "'@SUM(A1)"},
      {"Gadus =morhua", "Gadus =morhua", "Gadus =morhua"},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture region;
    region.FillRecordedRegion();
    // This replaces the record of taxon 101, which both entries below refer to, so the name turns
    // up in the rows and in the summary.
    region.files["FISH.DAT"][2] = FishLine(c.name, 101, 10, 40);
    // A count of -3 bones is a number the export writes, never text.
    region.files["BASE.DAT"] = {EntryText("OTPT-01", 1, 2, 1, -3, 101, 15),
                                EntryText("OTPT-01", 1, 2, 1, 4, 101, 16)};
    region.WriteFiles();
    for (const bool spreadsheet : {false, true}) {
      SCOPED_TRACE(spreadsheet ? "--spreadsheet" : "as it is");
      const std::string& field = spreadsheet ? c.spreadsheet : c.plain;
      const std::vector<std::string> option =
          spreadsheet ? std::vector<std::string>{"--spreadsheet"} : std::vector<std::string>{};
      const ToolRun rows = Export(region, option);
      EXPECT_EQ(rows.status, 0) << rows.err;
      // Line ends on both sides of the fragment pin the whole row, so a stray character at the end
      // of -3 would not go unnoticed.
      EXPECT_NE(rows.out.find(
                    "\r\nPAC,1,OTPT,Otter Point,OTPT-01,1,Trench A,2,Lower midden,1,Dentary,101," +
                    field + ",Gadidae,Line fishing,15,-3\r\n"),
                std::string::npos)
          << rows.out;
      std::vector<std::string> nispOptions = option;
      nispOptions.insert(nispOptions.end(), {"--nisp", "taxon"});
      // The entry of -3 bones is left out here, which leaves 1 entry and 4 bones. Leaving it out
      // also makes the exit status 1, so this run's output is checked without its status.
      const ToolRun nisp = Export(region, nispOptions);
      EXPECT_NE(nisp.out.find("\r\ngroup,PAC,101," + field + ",Gadidae,1,4,100.00\r\n"),
                std::string::npos)
          << nisp.out;
    }
  }
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const ToolRun load = Export(region, {"--spreadsheet", "--sqlite", region.WorkPath("lab.db")});
  EXPECT_EQ(load.status, 2);
  EXPECT_NE(load.err.find("--spreadsheet are for CSV"), std::string::npos) << load.err;
}

// The lines of text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  // A last piece without a line end is dropped: "a\nb" gives just "a". Empty lines are kept.
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

struct ManyProblemsCase {
  const char* name;
  std::vector<std::string> options;
  std::string badLine;  // BASE.DAT's first 50 lines
  std::string problem;  // each listed line's text after "path:N: "
  std::string counted;  // the line after the listed ones, after "path:50: "
  // The path is known once the case's region exists, so the case holds a function to build the
  // line. Its lambdas capture nothing, which lets them convert to a plain function pointer.
  std::string (*summary)(const std::string& path);  // the run's last line, as today
};

TEST(ExportForAnalystsTest, ManyProblemsAreListedUpToTwentyThenCounted) {
  // The second case needs --nisp, as an entry of 0 bones is a problem for the summary and not for
  // the plain rows.
  const std::vector<ManyProblemsCase> cases = {
      {"lines that are not entries",
       {},
       "not an entry",
       "not an entry (",
       "and 30 more lines like the 20 above, the last of them here",
       [](const std::string& path) {
         return "bonarix-export: 50 lines of " + path + " not exported";
       }},
      {"entries without bones",
       {"--nisp", "taxon"},
       EntryText("OTPT-01", 1, 2, 1, 0, 101, 15),
       "an entry of 0 bones is left out of the NISP",
       "and 30 more entries like the 20 above, the last of them here",
       [](const std::string&) {
         return std::string("bonarix-export: 50 entries with no bones left out of the NISP");
       }},
  };
  for (const ManyProblemsCase& c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture region;
    region.FillRecordedRegion();
    region.files["BASE.DAT"] = std::vector<std::string>(50, c.badLine);
    region.files["BASE.DAT"].push_back(EntryText("KELP-01", 3, 1, 1, 1, 103, 84));
    region.WriteFiles();
    const std::string path = region.FilePath("BASE.DAT");
    const ToolRun run = Export(region, c.options);
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.err);
    // 20 listed lines, one for the other 30 and one summary make 22. The assertion stops the test
    // here, before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 22u) << run.err;
    for (std::size_t i = 0; i < 20; ++i) {
      // Just the beginning is compared, because a line that is not an entry goes on with the
      // reason and the text found.
      EXPECT_EQ(lines[i].rfind(path + ":" + std::to_string(i + 1) + ": " + c.problem, 0), 0u)
          << lines[i];
    }
    EXPECT_EQ(lines[20], path + ":50: " + c.counted);
    EXPECT_EQ(lines[21], c.summary(path));
  }
}

}  // namespace
