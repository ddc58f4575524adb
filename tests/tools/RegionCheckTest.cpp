#include "tools/RegionCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/RegionFixture.h"
#include "tools/RegionFiles.h"

namespace {

constexpr std::size_t kWidth = 40;

std::vector<Finding> Check(const RegionFixture& region, std::int32_t width = kWidth) {
  const RegionFiles files(region.Directory(), "PAC", width);
  std::ostringstream progress;
  RegionCheck check(files, progress);
  std::vector<Finding> findings = check.Run();
  EXPECT_EQ(progress.str(), "");
  return findings;
}

std::string Describe(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) {
    text += finding.file + ":" + std::to_string(finding.line) + ": " + finding.text + "\n";
  }
  return text;
}

// A finding expected in the region file name ("FISH.DAT"), at line, holding fragment.
struct Expected {
  std::string file;
  std::int64_t line;
  std::string fragment;
};

bool Matches(const Finding& finding, const Expected& expected) {
  const std::string suffix = "PAC" + expected.file;
  const bool inFile = finding.file.size() >= suffix.size() &&
                      finding.file.compare(finding.file.size() - suffix.size(), suffix.size(), suffix) == 0;
  return inFile && finding.line == expected.line && finding.text.find(expected.fragment) != std::string::npos;
}

struct CheckCase {
  const char* name;
  std::function<void(RegionFixture&)> change;
  std::vector<Expected> findings;
};

std::string Padded(std::string line, std::size_t length) { return PadRight(std::move(line), length); }

const std::vector<CheckCase>& Cases() {
  static const std::vector<CheckCase> cases = {
      // Counts against the lines.
      {"count larger than the records", [](RegionFixture& r) { r.files["FISH.DAT"][1] = "5"; },
       {{"FISH.DAT", 2, "the count on line 2 is 5, but the file holds only 3 record lines"}}},
      {"count smaller than the records", [](RegionFixture& r) { r.files["FISH.DAT"][1] = "  2 taxa"; },
       {{"FISH.DAT", 2, "never reads the 1 line after the last record line it counts (from line 5)"}}},
      {"count of 0 with records", [](RegionFixture& r) { r.files["ANAT.DAT"][1] = "0"; },
       {{"ANAT.DAT", 2, "the count on line 2 is 0: the bone list stays empty; 2 lines after it never read"}}},
      {"negative count by rule A", [](RegionFixture& r) { r.files["FISH.DAT"][1] = "-1"; },
       {{"FISH.DAT", 2, "the count on line 2 is -1: the taxon list stays empty"}}},
      {"count line without digits", [](RegionFixture& r) { r.files["CATCH.DAT"][1] = "two"; },
       {{"CATCH.DAT", 2, "line 2 holds no count, which reads as 0: no catching method is ever shown"}}},
      {"header line missing",
       [](RegionFixture& r) {
         auto& lines = r.files["FISH.DAT"];
         lines.erase(lines.begin());
       },
       {{"FISH.DAT", 2, "is the header line missing?"}}},
      {"file of a header only", [](RegionFixture& r) { r.files["TAX.DAT"] = {"Families"}; },
       {{"TAX.DAT", 1, "the file ends after its header: no family is ever shown"}}},
      {"bag file with a count of 0", [](RegionFixture& r) { r.files["BAG.DAT"][1] = "0"; },
       {{"BAG.DAT", 2, "the program stops with \"Bag data file bad format or empty\""}}},
      {"negative count by rule B reads every line", [](RegionFixture& r) { r.files["BAG.DAT"][1] = "-1"; }, {}},

      // Fields by column.
      {"taxon number whose digits touch the family number",
       [](RegionFixture& r) { r.files["FISH.DAT"][2] = Padded("Gadus morhua", 44) + "12" + "10"; },
       {{"FISH.DAT", 3, "the taxon number runs into column 46, where the family number begins: the program reads "
                        "it as 1210"}}},
      {"taxon number missing before the family number",
       [](RegionFixture& r) { r.files["FISH.DAT"][2] = Padded("Gadus morhua", 46) + "10"; },
       {{"FISH.DAT", 3, "no taxon number stands in columns 41 to 45: the program reads 10 from the family number "
                        "in column 46"}}},
      {"taxon name longer than the name width",
       [](RegionFixture& r) { r.files["FISH.DAT"][2] = "Gadus morhua callarias, a very long name!101  10"; },
       {{"FISH.DAT", 3, "column 40, which the program does not read, holds \"!\""}}},
      {"bone number running into the element name",
       [](RegionFixture& r) { r.files["ANAT.DAT"][2] = "123456Dentary"; },
       {{"ANAT.DAT", 3, "the bone number runs into column 5"}}},
      {"space number running into the space code",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][2] = "  123OTPT-01 Trench A"; },
       {{"EQUIV.DAT", 3, "the space number runs into column 4, where the space code begins: the program reads it "
                         "as 123"},
        {"EQUIV.DAT", 3, "column 11, which the program does not read, holds \"1\": the space code may be longer"},
        {"EQUIV.DAT", 3, "the space code \"3OTPT-0\" begins with no site's code"}}},
      {"site code longer than its columns",
       [](RegionFixture& r) { r.files["BAG.DAT"][3] = "    2  KELPY" + Padded("Kelp Cove", kWidth) + PadNumber(85, 8); },
       {{"BAG.DAT", 4, "column 11, which the program does not read, holds \"Y\""}}},

      // Numbers a save refuses, and the bag number's rewrite.
      {"taxon number 0", [](RegionFixture& r) { r.files["FISH.DAT"][4] = Lines::Fish("Salmo salar", 0, 30, kWidth); },
       {{"FISH.DAT", 5, "refused with \"No fish eh?\""}}},
      {"negative bone number", [](RegionFixture& r) { r.files["ANAT.DAT"][3] = Lines::Bone(-2, "Vertebra"); },
       {{"ANAT.DAT", 4, "refused with \"Please select a nice juicy bone\""}}},
      {"layer number 0", [](RegionFixture& r) { r.files["EQUIV.DAT"][11] = Lines::Layer(0, "Ash"); },
       {{"EQUIV.DAT", 12, "refused with \"No layer selected\""}}},
      {"site number 0",
       [](RegionFixture& r) { r.files["BAG.DAT"][3] = Lines::Site(0, "KELP", "Kelp Cove", 85, kWidth); },
       {{"BAG.DAT", 4, "refused with \"No site selected\""}}},
      {"bag number 0", [](RegionFixture& r) { r.files["BAG.DAT"][3] = Lines::Site(2, "KELP", "Kelp Cove", 0, kWidth); },
       {{"BAG.DAT", 4, "refused with \"Bag number = 0!\""}}},
      {"bag number at its end",
       [](RegionFixture& r) { r.files["BAG.DAT"][3] = Lines::Site(2, "KELP", "Kelp Cove", 999999, kWidth); },
       {{"BAG.DAT", 4, "ends the program with \"too many bags!\""}}},
      {"bag number ending beyond the rewrite's reach",
       [](RegionFixture& r) { r.files["BAG.DAT"][2] = Lines::Site(1, "OTPT", "Otter Point", 17, kWidth) + "   "; },
       {}},
      {"bag number ending past column 59",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][2] = Padded(Lines::Site(1, "OTPT", "Otter Point", 17, kWidth).substr(0, 52), 61) + "17";
       },
       {{"BAG.DAT", 3, "the bag number ends in column 62, beyond column 59, the last one the rewrite after a save "
                       "looks at: after advancing to 18 the line would read bag number 17, site number 18"}}},
      {"digit after the bag number within the rewrite's reach",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][2] = Padded(Lines::Site(1, "OTPT", "Otter Point", 17, kWidth).substr(0, 52), 55) + "17 9";
       },
       {{"BAG.DAT", 3, "where the last digit within the first 60 characters stands: after advancing to 18 the line "
                       "would read bag number 1718"}}},
      {"tabs before the bag number with a note after it",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][2] = "    1  OTPT Otter Point\t\t\t\t" + std::string(10, ' ') + "17  x9";
       },
       {{"BAG.DAT", 3, "the line holds tabs, and the rewrite after a save counts the file's characters, not the "
                       "expanded columns: after advancing to 18 the line would read bag number 17"}}},
      {"tabs before the bag number alone",
       [](RegionFixture& r) { r.files["BAG.DAT"][2] = "    1  OTPT Otter Point\t\t\t\t" + std::string(10, ' ') + "17"; },
       {}},

      // Duplicates.
      {"duplicate taxon number",
       [](RegionFixture& r) { r.files["FISH.DAT"][3] = Lines::Fish("Clupea harengus", 101, 20, kWidth); },
       {{"FISH.DAT", 4, "taxon number 101 is also on line 3"}}},
      {"duplicate bone number", [](RegionFixture& r) { r.files["ANAT.DAT"][3] = Lines::Bone(1, "Vertebra"); },
       {{"ANAT.DAT", 4, "bone number 1 is also on line 3"}}},
      {"duplicate site number",
       [](RegionFixture& r) { r.files["BAG.DAT"][3] = Lines::Site(1, "KELP", "Kelp Cove", 85, kWidth); },
       {{"BAG.DAT", 4, "site number 1 is also on line 3"}}},
      {"duplicate site code",
       [](RegionFixture& r) { r.files["BAG.DAT"][3] = Lines::Site(2, "OTPT", "Kelp Cove", 85, kWidth); },
       {{"EQUIV.DAT", 10, "the space code \"KELP-01\" begins with no site's code"},
        {"BAG.DAT", 4, "site code \"OTPT\" is also on line 3: a save at this site advances the bag number on line 3 "
                       "instead"}}},
      {"duplicate space number",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][9] = Lines::Space(1, "KELP-01", "Unit 1"); },
       {{"EQUIV.DAT", 10, "space number 1 is also on line 3"}}},
      {"duplicate layer number within a space",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][5] = Lines::Layer(1, "Lower midden"); },
       {{"EQUIV.DAT", 6, "layer number 1 of space \"OTPT-01\" is also on line 5"}}},
      {"two blocks of one space code share their layers",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][6] = Lines::Space(2, "OTPT-01", "Trench B"); },
       {{"EQUIV.DAT", 9, "layer number 1 of space \"OTPT-01\" is also on line 5"}}},

      // What one file names in another.
      {"taxon whose family is missing",
       [](RegionFixture& r) { r.files["FISH.DAT"][4] = Lines::Fish("Salmo salar", 103, 99, kWidth); },
       {{"FISH.DAT", 5, "family number 99 of taxon 103 is not in"}}},
      {"family whose catching method is missing",
       [](RegionFixture& r) { r.files["TAX.DAT"][3] = Lines::Family("Clupeidae", 20, 7, kWidth); },
       {{"TAX.DAT", 4, "catching-method number 7 of family 20 is not in"}}},
      {"space code of no site",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][9] = Lines::Space(3, "BEAR-01", "Unit 1"); },
       {{"EQUIV.DAT", 10, "the space code \"BEAR-01\" begins with no site's code: the space chooser never offers "
                          "it"}}},

      // The space blocks.
      {"layer count too small", [](RegionFixture& r) { r.files["EQUIV.DAT"][3] = "1"; },
       {{"EQUIV.DAT", 7, "expected the layer count of the space on line 6, found \"  2 OTPT-02 Trench B\" (a layer "
                         "count above is probably too small): the space blocks are out of step from here"}}},
      {"layer count too large", [](RegionFixture& r) { r.files["EQUIV.DAT"][3] = "3"; },
       {{"EQUIV.DAT", 8, "expected a space line, found only the number \"1\" (a layer count above is probably too "
                         "large): the space blocks are out of step from here"}}},
      {"layer count far too large", [](RegionFixture& r) { r.files["EQUIV.DAT"][3] = "4"; },
       {{"EQUIV.DAT", 8, "expected a layer line of the space on line 3, found only a number (its layer count 4 on "
                         "line 4 is probably too large)"}}},
      {"space count too large", [](RegionFixture& r) { r.files["EQUIV.DAT"][1] = "4"; },
       {{"EQUIV.DAT", 2, "the count on line 2 is 4, but the file holds only 3 space blocks"}}},
      {"space count too small", [](RegionFixture& r) { r.files["EQUIV.DAT"][1] = "2"; },
       {{"EQUIV.DAT", 2, "never reads the 3 lines after the last space block it counts (from line 10)"}}},
      {"data ending inside a block", [](RegionFixture& r) { r.files["EQUIV.DAT"].pop_back(); },
       {{"EQUIV.DAT", 11, "the layer count is 1, but the data end after 0 layer lines"}}},
      {"space file with a count of 0", [](RegionFixture& r) { r.files["EQUIV.DAT"][1] = "0"; },
       {{"EQUIV.DAT", 2, "the program stops with \"Space data file bad format or empty\"; 10 lines after it never "
                         "read"}}},

      // The text reads: long lines, NUL bytes, Ctrl-Z.
      {"long line after the records", [](RegionFixture& r) { r.files["FISH.DAT"].push_back(std::string(1200, 'x')); },
       {{"FISH.DAT", 2, "never reads the 1 line after the last record line it counts (from line 6)"},
        {"FISH.DAT", 6, "the line holds 1200 characters; the program reads at most 999 at a time (its line end "
                        "included), so it takes the rest as 1 more line of its own"}}},
      {"long record line, whose second piece is read as a record",
       [](RegionFixture& r) { r.files["FISH.DAT"][2] = Padded(r.files["FISH.DAT"][2], 1200); },
       {{"FISH.DAT", 2, "never reads the 1 line after the last record line it counts (from line 5)"},
        {"FISH.DAT", 3, "the line holds 1200 characters"},
        {"FISH.DAT", 3, "the taxon number is 0"},
        {"FISH.DAT", 3, "family number 0 of taxon 0 is not in"}}},
      {"NUL byte cutting a line, lines after it still numbered right",
       [](RegionFixture& r) {
         r.files["FISH.DAT"][2] = std::string("Gadus", 5) + std::string(1, '\0') + r.files["FISH.DAT"][2].substr(6);
         r.files["FISH.DAT"][4] = Lines::Fish("Salmo salar", 102, 30, kWidth);
       },
       {{"FISH.DAT", 3, "a NUL byte in column 5 ends the line for the program"},
        {"FISH.DAT", 3, "the taxon number is 0"},
        {"FISH.DAT", 3, "family number 0 of taxon 0"},
        {"FISH.DAT", 5, "taxon number 102 is also on line 4"}}},
      {"Ctrl-Z before the end", [](RegionFixture& r) { r.files["FISH.DAT"][3] = "\x1a" + r.files["FISH.DAT"][3]; },
       {{"FISH.DAT", 2, "the count on line 2 is 3, but the file holds only 1 record line"},
        {"FISH.DAT", 4, "a Ctrl-Z in column 0 ends the data: 2 lines after it never read"}}},
      {"Ctrl-Z as the file's last byte", [](RegionFixture& r) { r.files["FISH.DAT"].push_back("\x1a"); }, {}},
      {"Ctrl-Z in the database",
       [](RegionFixture& r) { r.files["BASE.DAT"][1] = "\x1a" + r.files["BASE.DAT"][1]; },
       {{"BASE.DAT", 2, "the program's working copy stops here, so 2 lines after it would be lost when the work is "
                        "next put in place"}}},

      // Files that cannot be opened.
      {"missing taxon file", [](RegionFixture& r) { r.files.erase("FISH.DAT"); },
       {{"FISH.DAT", 0, "cannot be opened (No such file or directory): the program stops with \"couldn't find the "
                        "file\""}}},
      {"missing bag file", [](RegionFixture& r) { r.files.erase("BAG.DAT"); },
       {{"BAG.DAT", 0, "\"unable to find bag file\""}}},
      {"missing database", [](RegionFixture& r) { r.files.erase("BASE.DAT"); },
       {{"BASE.DAT", 0, "shows \"Unable to open files for region\""}}},
  };
  return cases;
}

TEST(RegionCheckTest, ConsistentRegionHasNoFindings) {
  RegionFixture region;
  region.Write();
  EXPECT_EQ(Describe(Check(region)), "");
}

TEST(RegionCheckTest, LineFeedOnlyFilesReadLikeCrLf) {
  RegionFixture region;
  region.Write("\n");
  EXPECT_EQ(Describe(Check(region)), "");
}

TEST(RegionCheckTest, ReportsEachFaultWhereItStands) {
  for (const CheckCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    RegionFixture region;
    c.change(region);
    region.Write();
    const std::vector<Finding> findings = Check(region);
    ASSERT_EQ(findings.size(), c.findings.size()) << Describe(findings);
    for (std::size_t i = 0; i < findings.size(); ++i) {
      EXPECT_TRUE(Matches(findings[i], c.findings[i]))
          << "finding " << i << " should be " << c.findings[i].file << ":" << c.findings[i].line << ": "
          << c.findings[i].fragment << "\n"
          << Describe(findings);
    }
  }
}

TEST(RegionCheckTest, ColumnsFollowTheNameWidth) {
  RegionFixture region(30);
  region.Write();
  EXPECT_EQ(Describe(Check(region, 30)), "");
  // The same files read with the default width: numbers are looked for in the wrong columns.
  EXPECT_FALSE(Check(region, 40).empty());
}

TEST(RegionCheckTest, NameWidthOfZeroIsReported) {
  RegionFixture region;
  region.Write();
  const std::vector<Finding> findings = Check(region, 0);
  ASSERT_FALSE(findings.empty());
  EXPECT_EQ(findings.front().file, "");
  EXPECT_NE(findings.front().text.find("NameWidth is 0: every name"), std::string::npos);
}

}  // namespace
