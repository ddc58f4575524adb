/*
 * Runs the region checker over data files on disk, consistent ones and ones with something
 * changed, and compares its findings by file, line, text and severity. A fixture holds the files
 * as lists of lines; a test edits the lines and writes them out, and raw bytes, locks and recovery
 * copies are put down after that. Check builds the reader and the checker afresh for each run and
 * returns the findings in the order reported, which the tests rely on. Further tests set the
 * checker against the record parsers, count file opens, and compare recovery copies with the
 * database.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "refdata/EntryLine.h"
#include "refdata/Item.h"
#include "tests/support/RegionFixture.h"
#include "tools/RegionCheck.h"
#include "tools/RegionFiles.h"

namespace {

// Columns are counted from 0. With a name width of 40 the taxon number stands in columns 41 to 45
// and the family number begins in column 46, so the literal lines and column numbers in the cases
// below hold for this width only; changing it means reworking them.
constexpr std::int32_t kWidth = 40;

// The expectation on progress is part of each test that comes through here: if the checker writes
// anything to that stream for these files, the calling test fails even when its findings are
// right.
std::vector<Finding> Check(const RegionFixture& region, std::int32_t width = kWidth) {
  const RegionFiles files(region.DataDirectory(), "PAC", width);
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
  // Counted from 1; 0 stands for a finding about the file as a whole, such as one that cannot be
  // opened.
  std::int64_t line;
  std::string fragment;
  Severity severity = Severity::Fault;
};

bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size is tested first because the subtraction is unsigned: with a text of 3 characters and
  // a suffix of 11 it would wrap to a huge position, and compare would throw instead of answering
  // false.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool Matches(const Finding& finding, const Expected& expected) {
  return EndsWith(finding.file, "PAC" + expected.file) && finding.line == expected.line &&
         finding.text.find(expected.fragment) != std::string::npos &&
         finding.severity == expected.severity;
}

// ASSERT_EQ returns from the function it stands in, which must return void; a failure here is
// recorded but does not stop the lambda that called it.
void MakeDirectory(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

// One edit to an otherwise consistent region and the complete list of findings it must cause. An
// edit that disturbs two files needs a row for each effect, in the order the checker reports them,
// and an empty list says that the edit is allowed.
struct CheckCase {
  const char* name;
  std::function<void(RegionFixture&)> change;
  std::vector<Expected> findings;
};

const std::vector<CheckCase>& Cases() {
  static const std::vector<CheckCase> cases = {
      // Counts against the lines.
      {"count larger than the records",
       [](RegionFixture& r) { r.files["FISH.DAT"][1] = "5"; },
       {{"FISH.DAT", 2, "the count on line 2 is 5, but the file holds only 3 record lines",
         Severity::Note}}},
      {"count smaller than the records",
       [](RegionFixture& r) { r.files["FISH.DAT"][1] = "  2 taxa"; },
       {{"FISH.DAT", 2,
         "never reads the 1 line after the last record line it counts (from line 5)"}}},
      {"count of 0 with records",
       [](RegionFixture& r) { r.files["ANAT.DAT"][1] = "0"; },
       {{"ANAT.DAT", 2,
         "the count on line 2 is 0: the bone list stays empty; 2 lines after it never read"}}},
      {"negative count by rule A",
       [](RegionFixture& r) { r.files["FISH.DAT"][1] = "-1"; },
       {{"FISH.DAT", 2, "the count on line 2 is -1: the taxon list stays empty"}}},
      {"count line without digits",
       [](RegionFixture& r) { r.files["CATCH.DAT"][1] = "two"; },
       {{"CATCH.DAT", 2,
         "line 2 holds no count, which reads as 0: no catching method is ever shown"}}},
      {"header line missing",
       [](RegionFixture& r) {
         auto& lines = r.files["FISH.DAT"];
         lines.erase(lines.begin());
       },
       {{"FISH.DAT", 2, "is the header line missing?"}}},
      {"file of a header only",
       [](RegionFixture& r) { r.files["TAX.DAT"] = {"Families"}; },
       {{"TAX.DAT", 1, "the file ends after its header: no family is ever shown"}}},
      {"bag file with a count of 0",
       [](RegionFixture& r) { r.files["BAG.DAT"][1] = "0"; },
       {{"BAG.DAT", 2, "the program stops with \"Bag data file bad format or empty\""}}},
      {"negative count by rule B reads every line",
       [](RegionFixture& r) { r.files["BAG.DAT"][1] = "-1"; },
       {}},

      // Fields by column.
      {"taxon number whose digits touch the family number",
       [](RegionFixture& r) {
         // The padding ends at column 43, so 12 fills columns 44 and 45 and 10 starts at once in
         // column 46. No blank parts them, and a read that begins in the taxon's columns runs on
         // through all four digits to 1210.
         r.files["FISH.DAT"][2] = PadRight("Gadus morhua", 44) + "12" + "10";
       },
       {{"FISH.DAT", 3,
         "the taxon number runs into column 46, where the family number begins: the program reads "
         "it as 1210"}}},
      {"taxon number missing before the family number",
       [](RegionFixture& r) { r.files["FISH.DAT"][2] = PadRight("Gadus morhua", 46) + "10"; },
       {{"FISH.DAT", 3,
         "no taxon number stands in columns 41 to 45: the program reads 10 from the family number "
         "in column 46"}}},
      {"taxon name longer than the name width",
       [](RegionFixture& r) {
         // The name is 41 characters long, one more than the width, so its ! falls in column 40,
         // between the name and the number. The digits 101 and 10 still begin in columns 41 and
         // 46, so both numbers read correctly and one finding is enough.
         r.files["FISH.DAT"][2] = "Gadus morhua callarias, a very long name!101  10";
       },
       {{"FISH.DAT", 3, "column 40, which the program does not read, holds \"!\""}}},
      {"bone number running into the element name",
       [](RegionFixture& r) { r.files["ANAT.DAT"][2] = "123456Dentary"; },
       {{"ANAT.DAT", 3, "the bone number runs into column 5"}}},
      {"space number running into the space code",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][2] = "  123OTPT-01 Trench A"; },
       {{"EQUIV.DAT", 3,
         "the space number runs into column 4, where the space code begins: the program reads it "
         "as 123"},
        {"EQUIV.DAT", 3,
         "column 11, which the program does not read, holds \"1\": the space code may be longer"},
        {"EQUIV.DAT", 3, "the space code \"3OTPT-0\" begins with no site's code"}}},
      {"site code longer than its columns",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][3] = "    2  KELPY" + PadRight("Kelp Cove", kWidth) + PadNumber(85, 8);
       },
       {{"BAG.DAT", 4, "column 11, which the program does not read, holds \"Y\""}}},

      // Numbers a save refuses, and the bag number's rewrite.
      {"taxon number 0",
       [](RegionFixture& r) { r.files["FISH.DAT"][4] = FishLine("Salmo salar", 0, 30, kWidth); },
       {{"FISH.DAT", 5, "refused with \"No fish eh?\""}}},
      {"negative bone number",
       [](RegionFixture& r) { r.files["ANAT.DAT"][3] = BoneLine(-2, "Vertebra"); },
       {{"ANAT.DAT", 4, "refused with \"Please select a nice juicy bone\""}}},
      {"layer number 0",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][11] = LayerLine(0, "Ash"); },
       {{"EQUIV.DAT", 12, "refused with \"No layer selected\""}}},
      {"site number 0",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][3] = SiteLine(0, "KELP", "Kelp Cove", 85, kWidth);
       },
       {{"BAG.DAT", 4, "refused with \"No site selected\""}}},
      {"bag number 0",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][3] = SiteLine(2, "KELP", "Kelp Cove", 0, kWidth);
       },
       {{"BAG.DAT", 4, "refused with \"Bag number = 0!\""}}},
      {"bag number at its end",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][3] = SiteLine(2, "KELP", "Kelp Cove", 999999, kWidth);
       },
       {{"BAG.DAT", 4, "ends the program with \"too many bags!\""}}},
      {"bag number ending beyond the rewrite's reach",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][2] = SiteLine(1, "OTPT", "Otter Point", 17, kWidth) + "   ";
       },
       {}},
      {"bag number ending past column 59",
       [](RegionFixture& r) {
         // The site number right-aligned in its field: the rewrite's last digit in reach is its.
         r.files["BAG.DAT"][2] = PadRight("    1  OTPT Otter Point", 61) + "17";
       },
       {{"BAG.DAT", 3,
         "the bag number ends in column 62, beyond column 59, the last one the rewrite after a "
         "save "
         "looks at: after advancing to 18 the line would read bag number 17, site number 18"}}},
      {"digit after the bag number within the rewrite's reach",
       [](RegionFixture& r) {
         // Cutting the line at column 52 drops the padded number, and 17 is put back in columns 55
         // and 56 with a 9 in column 58. The rewrite takes the 9 for the end of the number and
         // writes 18 over columns 57 and 58; 17 and 18 then touch and read as 1718.
         r.files["BAG.DAT"][2] =
             PadRight(SiteLine(1, "OTPT", "Otter Point", 17, kWidth).substr(0, 52), 55) + "17 9";
       },
       {{"BAG.DAT", 3,
         "where the last digit within the first 60 characters stands: after advancing to 18 the "
         "line "
         "would read bag number 1718"}}},
      {"tabs before the bag number with a note after it",
       [](RegionFixture& r) {
         // The two ways of counting part here. As characters, 17 stands at 37 and 38 and the 9 at
         // 42, within the first 60. With tab stops 8 apart, 17 stands in columns 58 and 59 and the
         // 9 in column 63. The rewrite counts characters, so it finds the 9, puts 18 there and
         // leaves the bag number at 17.
         r.files["BAG.DAT"][2] =
             "    1  OTPT Otter Point\t\t\t\t" + std::string(10, ' ') + "17  x9";
       },
       {{"BAG.DAT", 3,
         "the line holds tabs, and the rewrite after a save counts the file's characters, not the "
         "expanded columns: after advancing to 18 the line would read bag number 17"}}},
      {"tabs before the bag number alone",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][2] = "    1  OTPT Otter Point\t\t\t\t" + std::string(10, ' ') + "17";
       },
       {}},

      // Duplicates.
      {"duplicate taxon number",
       [](RegionFixture& r) {
         r.files["FISH.DAT"][3] = FishLine("Clupea harengus", 101, 20, kWidth);
       },
       {{"FISH.DAT", 4, "taxon number 101 is also on line 3"}}},
      {"duplicate bone number",
       [](RegionFixture& r) { r.files["ANAT.DAT"][3] = BoneLine(1, "Vertebra"); },
       {{"ANAT.DAT", 4, "bone number 1 is also on line 3"}}},
      {"duplicate site number",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][3] = SiteLine(1, "KELP", "Kelp Cove", 85, kWidth);
       },
       {{"BAG.DAT", 4, "site number 1 is also on line 3"}}},
      // The program finds a site's line by its number and code together: a code shared by
      // sites of other numbers only joins their bag numbers, a line repeated refuses every save.
      {"site code shared by two site numbers",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][3] = SiteLine(2, "OTPT", "Kelp Cove", 85, kWidth);
       },
       {{"EQUIV.DAT", 10, "the space code \"KELP-01\" begins with no site's code"},
        {"BAG.DAT", 4,
         "site code \"OTPT\" is also on line 3, for another site number: the program counts the "
         "entries of both "
         "sites as one, so a bag number used at either is not given again at the other",
         Severity::Note}}},
      {"site number and code on two lines",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][3] = SiteLine(1, "OTPT", "Kelp Cove", 85, kWidth);
       },
       {{"EQUIV.DAT", 10, "the space code \"KELP-01\" begins with no site's code"},
        {"BAG.DAT", 4,
         "site 1 \"OTPT\" is also on line 3: every save at this site is refused with \"The bag "
         "number of site OTPT "
         "cannot be written in "}}},
      {"duplicate space number",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][9] = SpaceLine(1, "KELP-01", "Unit 1"); },
       {{"EQUIV.DAT", 10, "space number 1 is also on line 3"}}},
      {"duplicate layer number within a space",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][5] = LayerLine(1, "Lower midden"); },
       {{"EQUIV.DAT", 6, "layer number 1 of space \"OTPT-01\" is also on line 5"}}},
      {"two blocks of one space code share their layers",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][6] = SpaceLine(2, "OTPT-01", "Trench B"); },
       {{"EQUIV.DAT", 9, "layer number 1 of space \"OTPT-01\" is also on line 5"}}},

      // What one file names in another.
      {"taxon whose family is missing",
       [](RegionFixture& r) { r.files["FISH.DAT"][4] = FishLine("Salmo salar", 103, 99, kWidth); },
       {{"FISH.DAT", 5, "family number 99 of taxon 103 is not in"}}},
      {"family whose catching method is missing",
       [](RegionFixture& r) { r.files["TAX.DAT"][3] = FamilyLine("Clupeidae", 20, 7, kWidth); },
       {{"TAX.DAT", 4, "catching-method number 7 of family 20 is not in"}}},
      {"space code of no site",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][9] = SpaceLine(3, "BEAR-01", "Unit 1"); },
       {{"EQUIV.DAT", 10,
         "the space code \"BEAR-01\" begins with no site's code: the space chooser never offers "
         "it"}}},

      // The space blocks.
      {"layer count too small",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][3] = "1"; },
       {{"EQUIV.DAT", 7,
         "expected the layer count of the space on line 6, found \"2   OTPT-02 Trench B\" (a layer "
         "count above is probably too small): the space blocks are out of step from here"}}},
      {"layer count too large",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][3] = "3"; },
       {{"EQUIV.DAT", 8,
         "expected a space line, found only the number \"1\" (a layer count above is probably too "
         "large): the space blocks are out of step from here"}}},
      {"layer count far too large",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][3] = "4"; },
       {{"EQUIV.DAT", 8,
         "expected a layer line of the space on line 3, found only a number (its layer count 4 on "
         "line 4 is probably too large)"}}},
      {"space count too large",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][1] = "4"; },
       {{"EQUIV.DAT", 2, "the count on line 2 is 4, but the file holds only 3 space blocks",
         Severity::Note}}},
      {"space count too small",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][1] = "2"; },
       {{"EQUIV.DAT", 2,
         "never reads the 3 lines after the last space block it counts (from line 10)"}}},
      {"data ending inside a block",
       [](RegionFixture& r) { r.files["EQUIV.DAT"].pop_back(); },
       {{"EQUIV.DAT", 11, "the layer count is 1, but the data end after 0 layer lines"}}},
      {"space file with a count of 0",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][1] = "0"; },
       {{"EQUIV.DAT", 2,
         "the program stops with \"Space data file bad format or empty\"; 10 lines after it never "
         "read"}}},

      // The text reads: long lines, NUL bytes, Ctrl-Z.
      {"long line after the records",
       [](RegionFixture& r) { r.files["FISH.DAT"].push_back(std::string(1200, 'x')); },
       {{"FISH.DAT", 2,
         "never reads the 1 line after the last record line it counts (from line 6)"},
        {"FISH.DAT", 6,
         "the line holds 1200 characters; the program reads at most 999 at a time (its line end "
         "included), so it takes the rest as 1 more line of its own"}}},
      {"long record line, whose second piece is read as a record",
       [](RegionFixture& r) { r.files["FISH.DAT"][2] = PadRight(r.files["FISH.DAT"][2], 1200); },
       {{"FISH.DAT", 2,
         "never reads the 1 line after the last record line it counts (from line 5)"},
        {"FISH.DAT", 3, "the line holds 1200 characters"},
        {"FISH.DAT", 3, "the taxon number is 0"},
        {"FISH.DAT", 3, "family number 0 of taxon 0 is not in"}}},
      {"NUL byte cutting a line, lines after it still numbered right",
       [](RegionFixture& r) {
         // The NUL takes the place of the character in column 5, so the line keeps its length. It
         // has to be built as a string of one character, because a literal read as a C string
         // would end at the NUL. What follows it is lost to the program, so taxon and family both
         // read as 0.
         r.files["FISH.DAT"][2] =
             std::string("Gadus", 5) + std::string(1, '\0') + r.files["FISH.DAT"][2].substr(6);
         r.files["FISH.DAT"][4] = FishLine("Salmo salar", 102, 30, kWidth);
       },
       {{"FISH.DAT", 3, "a NUL byte in column 5 ends the line for the program"},
        {"FISH.DAT", 3, "the taxon number is 0"},
        {"FISH.DAT", 3, "family number 0 of taxon 0"},
        {"FISH.DAT", 5, "taxon number 102 is also on line 4"}}},
      {"Ctrl-Z before the end",
       [](RegionFixture& r) { r.files["FISH.DAT"][3] = "\x1a" + r.files["FISH.DAT"][3]; },
       {{"FISH.DAT", 2, "the count on line 2 is 3, but the file holds only 1 record line",
         Severity::Note},
        {"FISH.DAT", 4, "a Ctrl-Z in column 0 ends the data: 2 lines after it never read"}}},
      {"Ctrl-Z as the file's last byte",
       [](RegionFixture& r) { r.files["FISH.DAT"].push_back("\x1a"); },
       {}},
      {"Ctrl-Z in the database",
       [](RegionFixture& r) { r.files["BASE.DAT"][1] = "\x1a" + r.files["BASE.DAT"][1]; },
       {{"BASE.DAT", 2,
         "the program's working copy stops here, so 2 lines after it would be lost when the work "
         "is "
         "next put in place"}}},

      // Names written from an earlier column than the program reads them from.
      {"element name before its column",
       [](RegionFixture& r) { r.files["ANAT.DAT"][2] = "1 Dentary"; },
       {{"ANAT.DAT", 3,
         "the element name begins in column 2, before column 5 where the program reads it: the "
         "form "
         "shows \"tary\""}}},
      {"element name without its number",
       [](RegionFixture& r) { r.files["ANAT.DAT"][3] = "Vertebra"; },
       {{"ANAT.DAT", 4,
         "the element name begins in column 0, before column 5 where the program reads it: the "
         "form "
         "shows \"bra\""},
        {"ANAT.DAT", 4, "the bone number is 0"}}},
      {"context name before its column",
       [](RegionFixture& r) { r.files["EQUIV.DAT"][4] = "1 Upper midden"; },
       {{"EQUIV.DAT", 5,
         "the context name begins in column 2, before column 4 where the program reads it: the "
         "form "
         "shows \"per midden\""}}},

      // The encoding.
      {"reference file written as UTF-8",
       [](RegionFixture& r) {
         // The bytes C3 A0 and, on the next line, E2 80 94 are both well-formed UTF-8. Only the
         // first is reported, at column 16, the length of the text before it: the encoding is a
         // fact of the file, not of each line.
         r.files["FISH.DAT"][3] = FishLine("Clupea harengus \xC3\xA0 la", 102, 20, kWidth);
         r.files["FISH.DAT"][4] = FishLine("Salmo salar \xE2\x80\x94 wild", 103, 30, kWidth);
       },
       {{"FISH.DAT", 4,
         "the file is written as UTF-8 (column 16 holds the bytes C3 A0 of one character)"}}},
      {"Windows-1252 accents",
       [](RegionFixture& r) {
         r.files["FISH.DAT"][3] = FishLine("Clupea \xE0 la", 102, 20, kWidth);
       },
       {}},
      {"UTF-8-like bytes beside Windows-1252 ones",
       [](RegionFixture& r) {
         // C3 A9 alone could be UTF-8, but the lone E9 on the next line could not. One such line
         // decides for the whole file, so the first is not reported either.
         r.files["TAX.DAT"][2] = FamilyLine("Gadidae \xC3\xA9", 10, 1, kWidth);
         r.files["TAX.DAT"][3] = FamilyLine("Clupeidae \xE9", 20, 2, kWidth);
       },
       {}},

      // The database against the reference files.
      {"entries naming what no file holds",
       [](RegionFixture& r) {
         // The bag numbers 1 to 5 of these entries (17 - 17 + 1 is 1) are unused and below the
         // site's next number, 17, so that each entry is wrong in one reference only.
         r.files["BASE.DAT"].push_back(EntryText("OTPT-01", 1, 2, 1, 3, 999, 17 - 17 + 1));
         r.files["BASE.DAT"].push_back(EntryText("OTPT-01", 1, 2, 9, 3, 101, 2));
         r.files["BASE.DAT"].push_back(EntryText("OTPT-01", 7, 2, 1, 3, 101, 3));
         r.files["BASE.DAT"].push_back(EntryText("OTPT-09", 1, 2, 1, 3, 101, 4));
         // Context 2 exists in OTPT-01 but not in OTPT-02, so contexts are looked up within the
         // entry's own space.
         r.files["BASE.DAT"].push_back(EntryText("OTPT-02", 2, 2, 1, 3, 101, 5));
       },
       {{"BASE.DAT", 4, "the entry names taxon 999, which "},
        {"BASE.DAT", 5, "the entry names bone 9, which "},
        {"BASE.DAT", 6, "the entry names space 7 \"OTPT-01\", which "},
        {"BASE.DAT", 7, "the entry names space 1 \"OTPT-09\", which "},
        {"BASE.DAT", 8, "the entry names context 2 of space \"OTPT-02\", which "}}},
      {"entry whose bag number is the site's next one",
       [](RegionFixture& r) {
         // The site's entries have bags 15 and 16. The next number must be greater than both, and
         // 16 is merely equal: the program would hand out 16 a second time. Bag 15 is below it and
         // is not reported.
         r.files["BAG.DAT"][2] = SiteLine(1, "OTPT", "Otter Point", 16, kWidth);
       },
       {{"BASE.DAT", 2,
         "bag number 16 of site \"OTPT\" is at or above the site's next bag number, 16 on line 3 "
         "of "}}},
      {"entries above the site's next bag number",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][2] = SiteLine(1, "OTPT", "Otter Point", 15, kWidth);
       },
       {{"BASE.DAT", 2,
         "bag number 16 of site \"OTPT\" is at or above the site's next bag number, 15 on line 3 "
         "of "}}},
      {"entries above the site's next bag number, counted",
       [](RegionFixture& r) {
         r.files["BAG.DAT"][2] = SiteLine(1, "OTPT", "Otter Point", 15, kWidth);
       },
       {{"BASE.DAT", 2,
         "the program would give it again (2 entries of this site are at or above it, the first on "
         "line 1)"}}},
      {"two entries for one bag",
       [](RegionFixture& r) {
         r.files["BASE.DAT"].push_back(EntryText("OTPT-02", 2, 1, 2, 1, 101, 15));
       },
       {{"BASE.DAT", 4,
         "bag number 15 of site \"OTPT\" is also on line 1: two entries for one bag"}}},
      {"one bag number at two sites",
       [](RegionFixture& r) {
         r.files["BASE.DAT"].push_back(EntryText("KELP-01", 3, 1, 2, 1, 101, 15));
       },
       {}},
      {"the longest site code that begins the space code",
       [](RegionFixture& r) {
         // OTPT-01 begins with OT as well as with OTPT. Were its entries counted for OT, bags 15
         // and 16 would be above that site's next number, 2, and be reported; the empty list shows
         // that the longer code wins.
         r.files["BAG.DAT"] = {"Sites", "3", SiteLine(1, "OTPT", "Otter Point", 17, kWidth),
                               SiteLine(2, "KELP", "Kelp Cove", 85, kWidth),
                               SiteLine(3, "OT", "Otters", 2, kWidth)};
       },
       {}},
      {"foreign and blank lines in the database",
       [](RegionFixture& r) {
         r.files["BASE.DAT"].insert(r.files["BASE.DAT"].begin() + 1, "   ");
         r.files["BASE.DAT"].push_back("OTPT-01 1 2 x 3 101 20");
       },
       {{"BASE.DAT", 2, "a blank line among the entries"},
        {"BASE.DAT", 5, "the line is not an entry: the last six fields should be whole numbers"}}},
      {"many foreign lines are counted after the first ones",
       [](RegionFixture& r) {
         for (int i = 0; i < 25; ++i) r.files["BASE.DAT"].push_back("note " + std::to_string(i));
       },
       [] {
         // The first 20 listed, on lines 4 to 23, then one count at the last.
         std::vector<Expected> expected;
         for (std::int64_t line = 4; line <= 23; ++line)
           expected.push_back({"BASE.DAT", line, "the line is not an entry"});
         expected.push_back(
             {"BASE.DAT", 28, "and 5 more lines like the 20 above, the last of them here"});
         return expected;
       }()},

      // Directories where a file belongs.
      {"directory for the family file",
       [](RegionFixture& r) {
         // The name must leave the fixture's list first: otherwise WriteFiles, which runs after
         // the edit, would try to write a file where the directory now stands.
         r.files.erase("TAX.DAT");
         MakeDirectory(r.FilePath("TAX.DAT"));
       },
       {{"TAX.DAT", 0,
         "is a directory, where the file belongs: the program reads no line from it, so no family "
         "is "
         "ever shown"}}},
      {"directory for the database",
       [](RegionFixture& r) {
         r.files.erase("BASE.DAT");
         MakeDirectory(r.FilePath("BASE.DAT"));
       },
       {{"BASE.DAT", 0,
         "is a directory, where the file belongs: the program cannot make its working copies"}}},

      // Files that cannot be opened.
      {"missing taxon file",
       [](RegionFixture& r) { r.files.erase("FISH.DAT"); },
       {{"FISH.DAT", 0,
         "cannot be opened (No such file or directory): the program stops with \"couldn't find the "
         "file\""}}},
      {"missing bag file",
       [](RegionFixture& r) { r.files.erase("BAG.DAT"); },
       {{"BAG.DAT", 0, "\"unable to find bag file\""}}},
      {"missing database",
       [](RegionFixture& r) { r.files.erase("BASE.DAT"); },
       {{"BASE.DAT", 0, "shows \"Unable to open files for region\""}}},
  };
  return cases;
}

// The base line for the table of cases: since the unchanged region yields nothing, whatever a case
// reports comes from its edit.
TEST(RegionCheckTest, ConsistentRegionHasNoFindings) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  EXPECT_EQ(Describe(Check(region)), "");
}

TEST(RegionCheckTest, LineFeedOnlyFilesReadLikeCrLf) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles("\n");
  EXPECT_EQ(Describe(Check(region)), "");
}

// A fresh fixture for each case keeps one edit from reaching the next. The order of calls matters:
// fill the region, edit its lines, write them, then check; an edit made after WriteFiles would
// never reach the disk.
TEST(RegionCheckTest, ReportsEachFaultWhereItStands) {
  for (const CheckCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    RegionFixture region;
    region.FillRecordedRegion();
    c.change(region);
    region.WriteFiles();
    const std::vector<Finding> findings = Check(region);
    EXPECT_EQ(findings.size(), c.findings.size()) << Describe(findings);
    // The loop below indexes both lists, so their sizes must agree. Going on to the next case,
    // instead of ending the test with an ASSERT, keeps one wrong case from hiding the others.
    if (findings.size() != c.findings.size()) continue;
    for (std::size_t i = 0; i < findings.size(); ++i) {
      EXPECT_TRUE(Matches(findings[i], c.findings[i]))
          << "finding " << i << " should be " << c.findings[i].file << ":" << c.findings[i].line
          << ": " << c.findings[i].fragment << "\n"
          << Describe(findings);
    }
  }
}

// The numbers the checker says the program reads are the ones the records read, and it calls
// a line of the database no entry exactly when the entry line's parser refuses it.
TEST(RegionCheckTest, ReadsLinesAsTheProgramDoes) {
  const std::string cod = FishLine("Gadus morhua", 101, 10, kWidth);
  struct Taxon {
    std::string line;
    bool quoted;  // the checker says which number the program reads
  };
  // Which rows are quoted follows from the columns. In the first, 12345678 fills columns 41 to 48
  // and crosses into the family's. In the second, columns 41 to 45 are blank and the 7 in column
  // 49 is taken instead. In the third, 12345 stands in columns 38 to 42, so the number's own
  // columns begin with 45 and are read without help from the family's.
  const std::vector<Taxon> taxa = {
      {cod.substr(0, 41) + "12345678", true},  // the number runs into the family's columns
      {std::string(static_cast<std::size_t>(kWidth), 'x') + "      " + "   7",
       true},                                       // no number: the family's is read instead
      {std::string(38, 'x') + "12345   7", false},  // the name runs into the number
      {"Gadus\t\t\t\t\t 101\t10", false},           // tabs
      {"Gadus", false},                             // a short line
  };
  for (const Taxon& taxon : taxa) {
    SCOPED_TRACE(taxon.line);
    RegionFixture region;
    region.FillRecordedRegion();
    region.files["FISH.DAT"][2] = taxon.line;
    region.WriteFiles();
    Fish fish;
    fish.Parse(taxon.line.c_str(), kWidth);
    bool quoted = false;
    for (const Finding& finding : Check(region)) {
      const std::size_t at = finding.text.find("the program reads ");
      if (!EndsWith(finding.file, "FISH.DAT") || at == std::string::npos) continue;
      const std::string rest = finding.text.substr(at + std::string("the program reads ").size());
      // Skips the words between the phrase and the number: "it as 1210" gives 1210, and "10 from
      // the family number" gives 10. A finding with the phrase but no digit after it would make
      // substr throw.
      const std::int32_t read = std::stoi(rest.substr(rest.find_first_of("0123456789")));
      // Either number will do, since a blank taxon field makes the message quote digits that stand
      // in the family's columns.
      EXPECT_TRUE(read == fish.Number() || read == fish.FamilyNumber()) << finding.text;
      quoted = true;
    }
    EXPECT_EQ(quoted, taxon.quoted);
  }

  const std::vector<std::string> entries = {
      "OTPT-01     1     2     1     3   101    15",   // as written
      "OTPT-011     1     2     1     3   101    15",  // a number touching the code
      "OTPT-01\t1\t2\t1\t3\t101\t15",                  // tabs
      "OTPT-01 1 2 1 3 101 15",                        // single blanks
      "1 2 1 3 101 15",                                // no code, no blank before the first number
      "OTPT-01     1     2     1     3   101",         // a short line
  };
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    RegionFixture region;
    region.FillRecordedRegion();
    region.files["BASE.DAT"][0] = entry;
    region.WriteFiles();
    bool notEntry = false;
    for (const Finding& finding : Check(region)) {
      notEntry |= EndsWith(finding.file, "BASE.DAT") &&
                  finding.text.find("not an entry") != std::string::npos;
    }
    EXPECT_EQ(notEntry, !ParseEntryLine(entry).has_value());
  }
}

TEST(RegionCheckTest, ColumnsFollowTheNameWidth) {
  RegionFixture region;
  // At width 30 the taxon number begins in column 31 instead of 41. Checking with 30 finds nothing
  // wrong; checking the same files with 40 looks ten columns too far to the right. The width must
  // be the same for writer and reader.
  region.FillRecordedRegion(30);
  region.WriteFiles();
  EXPECT_EQ(Describe(Check(region, 30)), "");
  // The same files read with the default width: numbers are looked for in the wrong columns.
  EXPECT_FALSE(Check(region, 40).empty());
}

TEST(RegionCheckTest, NameWidthOfZeroIsReported) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::vector<Finding> findings = Check(region, 0);
  // One finding: the columns after the names, all in the wrong place, are not reported one by one.
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_EQ(findings.front().file, "");
  EXPECT_NE(findings.front().text.find("NameWidth is 0: every name"), std::string::npos);
}

// The last line of the database as its bytes end, the rest of the file as the fixture writes it.
TEST(RegionCheckTest, DatabaseLastLineWithoutItsLineEnd) {
  const struct {
    const char* name;
    const char* tail;
    std::vector<Expected> findings;
  } cases[] = {
      {"line end", "\r\n", {}},
      {"line feed alone", "\n", {}},
      {"no line end",
       "",
       {{"BASE.DAT", 3, "the last line has no line end: the next entry saved runs into it"}}},
      {"Ctrl-Z right after the entry", "\x1a", {{"BASE.DAT", 3, "the last line has no line end"}}},
      {"Ctrl-Z after the line end", "\r\n\x1a", {}},
      {"Ctrl-Z inside the entry, a line after it",
       "\x1a"
       "more\r\n",
       {{"BASE.DAT", 3, "ends the data: the program's working copy stops here, so 1 line after it"},
        {"BASE.DAT", 3, "the last line has no line end"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture region;
    region.FillRecordedRegion();
    // The last entry is taken out before the region is written and put back by hand, since the
    // table, not the fixture, decides how its line ends. Reading the file back gives the two
    // remaining entries as they are on disk.
    const std::string last = region.files["BASE.DAT"].back();
    region.files["BASE.DAT"].pop_back();
    region.WriteFiles();
    std::string bytes = *ReadBytes(region.FilePath("BASE.DAT"));
    ASSERT_TRUE(WriteBytes(region.FilePath("BASE.DAT"), bytes + last + c.tail));
    const std::vector<Finding> findings = Check(region);
    ASSERT_EQ(findings.size(), c.findings.size()) << Describe(findings);
    for (std::size_t i = 0; i < findings.size(); ++i)
      EXPECT_TRUE(Matches(findings[i], c.findings[i])) << Describe(findings);
  }
}

// However many of its facts are checked (its shape, its records, the lines a recovery copy is
// compared with), each file is opened once.
TEST(RegionCheckTest, OpensEachFileOnce) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  ASSERT_TRUE(WriteBytes(region.WorkPath("delme.dat.1"), *ReadBytes(region.FilePath("BASE.DAT"))));
  // Writing the region and the copy opened files too; resetting here leaves only the checker's own
  // opens to be counted.
  FileFaults::Reset();
  const std::vector<Finding> findings = Check(region);
  const int opens = FileFaults::Calls(FileOp::Open);
  // The count is read before this reset clears it, and the reset comes before the assertions, so a
  // failure does not carry the tally into another test.
  FileFaults::Reset();
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_EQ(opens, 9)
      << "the seven files of the region, the lock (looked for, absent here) and the recovery copy";
}

std::string ThisHost() {
  char name[HOST_NAME_MAX + 1] = {};
  // One byte less than the array is offered, so the last one stays zero and the name is terminated
  // even if gethostname cuts it short.
  gethostname(name, sizeof name - 1);
  return name;
}

// The lock and the recovery copies beside the working copies are notes: a region may be in use,
// and a copy moved aside keeps entries until they are added back.
TEST(RegionCheckTest, LockAndRecoveryCopiesAreNotes) {
  // The process number 2147483646 is far above those Linux gives out, so no such process runs on
  // this host. For lab-pc, a name taken to be another host, the case expects no word on whether
  // the process lives. A lock line with too few fields shows ? for those it lacks, and control
  // bytes are shown as ? too, because printed raw they could act on the terminal: 12, ESC, [2J
  // becomes 12?[2J.
  const struct {
    const char* name;
    std::map<std::string, std::string> files;  // beside the region's files
    std::vector<std::pair<std::string, std::string>>
        notes;  // file name ending, line and text fragment
  } cases[] = {
      {"held lock",
       {{"BONARIX.LCK", "ann lab-pc 4242 2026-12-22T09:14:03+01:00\r\n"}},
       {{"/BONARIX.LCK",
         "1: the region is held by \"ann\" on \"lab-pc\" (process 4242) since "
         "2026-12-22T09:14:03+01:00"}}},
      {"lock of a process gone from this host",
       {{"bonarix.lck", "ann " + ThisHost() + " 2147483646 2026-12-22T09:14:03+01:00\n"}},
       {{"/bonarix.lck",
         "1: the region is held by \"ann\" on \"" + ThisHost() +
             "\" (process 2147483646) since 2026-12-22T09:14:03+01:00; that process no longer runs "
             "on this host: the lock was left behind by a program that ended"}}},
      {"lock that is no lock line",
       {{"BONARIX.LCK", "busy\r\n"}},
       {{"/BONARIX.LCK",
         "1: the region is held by \"busy\" on \"?\" (process ?) since ?; its line is not the four "
         "fields of a lock"}}},
      {"lock with control bytes",
       {{"BONARIX.LCK", "ann lab 12\x1b[2J 2026\x07\r\n"}},
       {{"/BONARIX.LCK",
         "1: the region is held by \"ann\" on \"lab\" (process 12?[2J) since 2026?; its line is "
         "not"}}},
      {"recovery copies, in their order, with the entries the database lacks",
       {{"delme.dat.2", "x"},
        {"delme.dat.10", "y"},
        {"delme.dat.1.done", "z"},
        {"delme.bag.1", "w"},
        {"delme.dat.2x", "v"}},
       {{"/delme.dat.2", "0: a recovery copy of the working database; every entry it holds is in"},
        {"/delme.dat.10", "5: a recovery copy of the working database, holding 2 entries that"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture region;
    region.FillRecordedRegion();
    region.WriteFiles();
    const std::string base = *ReadBytes(region.FilePath("BASE.DAT"));
    // The map hands out names in text order, delme.dat.10 before delme.dat.2, while the notes must
    // come in number order, 2 before 10. In that case the names ending in .done or 2x and the one
    // with bag in it must give no note at all.
    for (const auto& [name, bytes] : c.files) {
      // "x" stands for a copy of the database, "y" for one with two more entries and a blank line.
      std::string content = bytes;
      if (bytes == "x") content = base;
      if (bytes == "y") {
        content = base + "\r\n" + EntryText("KELP-01", 3, 1, 1, 2, 101, 85) + "\r\n" +
                  EntryText("KELP-01", 3, 1, 2, 1, 102, 86) + "\r\n";
      }
      ASSERT_TRUE(WriteBytes(region.WorkPath(name), content));
    }
    std::vector<Finding> findings = Check(region);
    ASSERT_EQ(findings.size(), c.notes.size()) << Describe(findings);
    for (std::size_t i = 0; i < findings.size(); ++i) {
      EXPECT_EQ(findings[i].severity, Severity::Note);
      const std::string where =
          findings[i].file + ":" + std::to_string(findings[i].line) + ": " + findings[i].text;
      // The colon after the name keeps a note on delme.dat.10 from passing for one on delme.dat.1,
      // and the leading slash does the same for the front of the name.
      EXPECT_NE(where.find(c.notes[i].first + ":" + c.notes[i].second), std::string::npos) << where;
    }
  }
}

// The report as the tool writes it, notes marked.
std::string Listing(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) {
    text += finding.file + ":" + std::to_string(finding.line) + ": " +
            (finding.severity == Severity::Note ? "note: " : "") + finding.text + "\n";
  }
  return text;
}

// text with every "$B" replaced by BASE.DAT's path and every "$D" by the data directory.
std::string Placed(std::string text, const RegionFixture& region) {
  for (const auto& [mark, path] :
       {std::pair<std::string, std::string>{"$B", region.FilePath("BASE.DAT")},
        {"$D", region.DataDirectory()}}) {
    // The search goes on after the inserted path, not inside it, so a path that holds the mark
    // itself cannot be replaced again without end.
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + path.size())) {
      text.replace(at, mark.size(), path);
    }
  }
  return text;
}

// A recovery copy (delme.dat.N) and a run dropped at its end (delme.dat.N.dropped) hold
// BASE.DAT's bytes as they were, a CR LF when its last line had no line end, then the run's
// entries. Besides what each copy is, every entry of one whose bag number BASE.DAT gives to
// another entry of the same site is noted where it stands in the copy. The region's sites are
// OT (first, its code "OT  " in its columns), OTPT and KELP; BASE.DAT holds OTPT bags 15 and 16
// on lines 1 and 2 and KELP bag 84 on line 3.
TEST(RegionCheckTest, RecoveryCopiesAgainstTheDatabase) {
  const std::string otherBag16 = EntryText("OTPT-02", 2, 1, 1, 1, 101, 16);
  struct Copy {
    std::string name;
    std::vector<std::string> lines;  // after BASE.DAT's bytes
  };
  const std::string given16 =
      "bag number 16 of site \"OTPT\" is given to another entry on line 2 of $B: added back, "
      "this one would make two entries for one bag\n";
  const struct {
    const char* name;
    // When false, BASE.DAT stops right after its last entry, and a copy with a run differs from it
    // by a CR LF too; that difference must not be counted as an entry.
    bool baseEnded;  // BASE.DAT's last line has its line end
    std::vector<Copy> copies;
    // The complete text expected, with the copies in the order of their numbers (5 before 10) and
    // a dropped run after the copy of the same number. The empty report means that none of that
    // case's names is taken for a copy.
    std::string report;
    std::vector<std::string> moreEntries = {};  // of BASE.DAT, from line 4
  } cases[] = {
      {"bag numbers BASE.DAT gives to other entries, by the site of the longest code",
       true,
       {{"delme.dat.1",
         {otherBag16, EntryText("OT-A", 9, 1, 1, 1, 101, 15),
          EntryText("KELP-01", 3, 1, 2, 1, 102, 15), EntryText("KELP-01", 3, 1, 2, 1, 102, 84)}}},
       "$Ddelme.dat.1:4: note: a recovery copy of the working database, holding 4 entries that $B "
       "lacks, the first "
       "here\n"
       "$Ddelme.dat.1:4: note: " +
           given16 +
           "$Ddelme.dat.1:7: note: bag number 84 of site \"KELP\" is given to another entry on "
           "line 3 of $B: added back, "
           "this one would make two entries for one bag\n"},
      {"a site code shorter than its columns, trailing blanks left out",
       true,
       {{"delme.dat.1",
         {EntryText("OT-A", 9, 1, 2, 1, 102, 1), EntryText("OT-B", 9, 1, 2, 1, 102, 15)}}},
       "$B:4: the entry names space 9 \"OT-A\", which $DPACEQUIV.DAT does not hold\n"
       "$Ddelme.dat.1:5: note: a recovery copy of the working database, holding 2 entries that $B "
       "lacks, the first "
       "here\n"
       "$Ddelme.dat.1:5: note: bag number 1 of site \"OT\" is given to another entry on line 4 of "
       "$B: added back, "
       "this one would make two entries for one bag\n",
       {EntryText("OT-A", 9, 1, 1, 1, 101, 1)}},
      {"the first other entry with the bag number, after one like the copy's",
       true,
       {{"delme.dat.1", {EntryText("OTPT-01", 1, 2, 1, 3, 101, 15)}}},
       "$B:4: bag number 15 of site \"OTPT\" is also on line 1: two entries for one bag\n"
       "$Ddelme.dat.1:5: note: a recovery copy of the working database, holding 1 entry that $B "
       "lacks, the first "
       "here\n"
       "$Ddelme.dat.1:5: note: bag number 15 of site \"OTPT\" is given to another entry on line 4 "
       "of $B: added back, "
       "this one would make two entries for one bag\n",
       {EntryText("OTPT-02", 2, 1, 2, 1, 102, 15)}},
      {"entries all in BASE.DAT, and one held twice, which is no other entry",
       true,
       {{"delme.dat.1", {}}, {"delme.dat.2", {EntryText("OTPT-01", 1, 2, 1, 3, 101, 15)}}},
       "$Ddelme.dat.1:0: note: a recovery copy of the working database; every entry it holds is in "
       "$B\n"
       "$Ddelme.dat.2:4: note: a recovery copy of the working database, holding 1 entry that $B "
       "lacks, the first "
       "here\n"},
      {"the line end put after a BASE.DAT without it",
       false,
       {{"delme.dat.1", {}},
        {"delme.dat.2", {EntryText("KELP-01", 3, 1, 2, 1, 102, 85)}},
        {"delme.dat.3.dropped",
         {EntryText("KELP-01", 3, 1, 2, 1, 102, 85), EntryText("KELP-01", 3, 1, 2, 1, 102, 86)}}},
       "$B:3: the last line has no line end: the next entry saved runs into it, and the two read "
       "as one line "
       "that is not an entry\n"
       "$Ddelme.dat.1:0: note: a recovery copy of the working database; every entry it holds is in "
       "$B\n"
       "$Ddelme.dat.2:4: note: a recovery copy of the working database, holding 1 entry that $B "
       "lacks, the first "
       "here\n"
       "$Ddelme.dat.3.dropped:4: note: a dropped run, kept aside by the program, holding 2 entries "
       "that $B lacks, "
       "the first here: their bag numbers are not given again; see the guide to take them back\n"},
      {"a dropped run of two entries, after the recovery copy of its number",
       true,
       {{"delme.dat.10", {}},
        {"delme.dat.5.dropped",
         {EntryText("KELP-01", 3, 1, 2, 1, 102, 85), EntryText("OTPT-01", 1, 1, 2, 1, 103, 17)}},
        {"delme.dat.5", {}}},
       "$Ddelme.dat.5:0: note: a recovery copy of the working database; every entry it holds is in "
       "$B\n"
       "$Ddelme.dat.5.dropped:4: note: a dropped run, kept aside by the program, holding 2 entries "
       "that $B lacks, "
       "the first here: their bag numbers are not given again; see the guide to take them back\n"
       "$Ddelme.dat.10:0: note: a recovery copy of the working database; every entry it holds is "
       "in $B\n"},
      {"a dropped run whose bag number BASE.DAT gives to another entry",
       true,
       {{"delme.dat.1.DROPPED", {otherBag16}}, {"delme.dat.3.dropped", {}}},
       "$Ddelme.dat.1.DROPPED:4: note: a dropped run, kept aside by the program, holding 1 entry "
       "that $B lacks, the "
       "first here: its bag number is not given again; see the guide to take it back\n"
       "$Ddelme.dat.1.DROPPED:4: note: " +
           given16 +
           "$Ddelme.dat.3.dropped:0: note: a dropped run, kept aside by the program; every entry "
           "it holds is in $B\n"},
      {"copies added back and other names",
       true,
       {{"delme.dat.1.done", {otherBag16}},
        {"delme.dat.2.dropped.done", {otherBag16}},
        {"delme.dat.x.dropped", {otherBag16}},
        {"delme.dat..dropped", {otherBag16}},
        {"delme.dat.3.dropped.x", {otherBag16}}},
       ""},
      {"many entries whose bag number is given again are counted after the first ones",
       true,
       {{"delme.dat.1",
         [] {
           std::vector<std::string> lines;
           // The entries differ from one another by this number alone, so 22 separate entries
           // claim bag 16 of OTPT and the limit of 20 listed lines is passed by 2.
           for (int bones = 1; bones <= 22; ++bones)
             lines.push_back(EntryText("OTPT-01", 1, 1, 1, bones, 101, 16));
           return lines;
         }()}},
       [&] {
         std::string report =
             "$Ddelme.dat.1:4: note: a recovery copy of the working database, holding 22 entries "
             "that $B lacks, the first here\n";
         for (int line = 4; line <= 23; ++line) {
           report += "$Ddelme.dat.1:" + std::to_string(line) + ": note: " + given16;
         }
         return report +
                "$Ddelme.dat.1:25: note: and 2 more lines like the 20 above, the last of them "
                "here\n";
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture region;
    region.FillRecordedRegion();
    // OT is put first, so a search that took the first code a space begins with would give OTPT-01
    // to OT and compare its bags with the wrong site's.
    region.files["BAG.DAT"] = {"Sites", "3", SiteLine(3, "OT", "Otters", 2, kWidth),
                               SiteLine(1, "OTPT", "Otter Point", 17, kWidth),
                               SiteLine(2, "KELP", "Kelp Cove", 85, kWidth)};
    // Extra entries go in before the last line is taken off below, so baseEnded applies to the
    // true last line, whichever entry that is.
    for (const std::string& entry : c.moreEntries) region.files["BASE.DAT"].push_back(entry);
    const std::string last = region.files["BASE.DAT"].back();
    region.files["BASE.DAT"].pop_back();
    region.WriteFiles();
    // Built once and used twice: as BASE.DAT itself and as the start of each copy, so the copies
    // agree with it byte for byte up to their run.
    const std::string base =
        *ReadBytes(region.FilePath("BASE.DAT")) + last + (c.baseEnded ? "\r\n" : "");
    ASSERT_TRUE(WriteBytes(region.FilePath("BASE.DAT"), base));
    for (const Copy& copy : c.copies) {
      // The program puts the CR LF only before a line of the run.
      std::string bytes = base + (c.baseEnded || copy.lines.empty() ? "" : "\r\n");
      for (const std::string& line : copy.lines) bytes += line + "\r\n";
      ASSERT_TRUE(WriteBytes(region.WorkPath(copy.name), bytes));
    }
    EXPECT_EQ(Listing(Check(region)), Placed(c.report, region));
  }
}

}  // namespace
