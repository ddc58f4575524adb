/*
 * Checks RegionCatalogue, which reads the list files of a region into records and looks them up by
 * number or code. Each test writes a region with RegionFixture, replaces the files it cares about,
 * and reads them through ReadRegion, which also reports the problem met and the files asked for.
 * Records link by number: a taxon's parent is a family and a family's parent a catching method,
 * while contexts and sites are found through a space's code. The tests also cover duplicates,
 * counts that do not fit the data, files that fail, and FindFirst, which looks up one record
 * without a kept catalogue.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "refdata/RegionCatalogue.h"
#include "refdata/TextUtils.h"
#include "tests/support/RegionFixture.h"

namespace {

// The files are FISH.DAT, ANAT.DAT, TAX.DAT, CATCH.DAT, EQUIV.DAT and BAG.DAT in this order. Mind
// that Taxa is FISH.DAT, while TAX.DAT holds the families. The first test expects the files to be
// opened in this order.
constexpr std::initializer_list<RegionFile> kAllFiles = {RegionFile::Taxa,     RegionFile::Bones,
                                                         RegionFile::Families, RegionFile::Methods,
                                                         RegionFile::Spaces,   RegionFile::Sites};

// A catalogue of the fixture's region, and the names of the files it opened, in order.
struct Opened {
  RegionCatalogue catalogue;
  // Empty when every file asked for was opened and read.
  std::optional<RegionCatalogue::Problem> problem;
  std::vector<std::string> names;
};

// Reads the region through a callback that opens each file by name. The name is noted before the
// open is tried, so a file that cannot be opened is in the list as well. The result owns the
// catalogue, and pointers from its Find calls may be used only as long as it lives.
Opened ReadRegion(const RegionFixture& region, std::initializer_list<RegionFile> files = kAllFiles,
                  RegionCatalogue::Keep keep = RegionCatalogue::Keep::EveryRecord) {
  std::vector<std::string> names;
  std::optional<RegionCatalogue::Problem> problem;
  RegionCatalogue catalogue = RegionCatalogue::Read(
      [&](std::string_view name) {
        names.emplace_back(name);
        return TextReader(region.FilePath(std::string(name)));
      },
      kDefaultNameWidth, files, keep, &problem);
  return Opened{std::move(catalogue), problem, std::move(names)};
}

// Gives a missing record a text of its own, so broken links compare like names, and drops the
// blanks that pad a name to its column width.
std::string NameOf(const NamedItem* item) {
  return item == nullptr ? "(none)" : std::string(TrimBlanks(item->name));
}

TEST(RegionCatalogue, FollowsATaxonToItsFamilyAndCatchingMethod) {
  RegionFixture region;
  region.WriteSampleRegion();
  // A second record of taxon 2 and of family 20: the first answers, as in the form.
  region.WriteList("FISH.DAT", {FishLine("Cod", 1, 10), FishLine("Snapper", 2, 20),
                                FishLine("Hapuku", 3, 99), FishLine("Tarakihi", 2, 10)});
  region.WriteList("TAX.DAT", {FamilyLine("Gadidae", 10, 1), FamilyLine("Sparidae", 20, 2),
                               FamilyLine("Moridae", 20, 1)});
  const Opened read = ReadRegion(region);
  ASSERT_FALSE(read.problem);
  const RegionCatalogue& catalogue = read.catalogue;
  struct Case {
    std::int32_t taxon;
    const char* taxonName;
    const char* familyName;
    const char* methodName;
  };
  // Each row follows parent numbers. Taxon 2 is Snapper of family 20, whose first record is
  // Sparidae with method 2, Net; the second record of 20 would have led to method 1, Line. Taxon 3
  // points to family 99, which does not exist, so the chain breaks after its name. Taxon 4 has no
  // record at all.
  for (const Case& c : std::vector<Case>{{1, "Cod", "Gadidae", "Line"},
                                         {2, "Snapper", "Sparidae", "Net"},
                                         {3, "Hapuku", "(none)", "(none)"},
                                         {4, "(none)", "(none)", "(none)"}}) {
    SCOPED_TRACE(c.taxon);
    const NamedItem* taxon = catalogue.FindTaxon(c.taxon);
    // A missing link is passed on as null, so the later lookups are not made from a record that is
    // not there.
    const NamedItem* family = taxon == nullptr ? nullptr : catalogue.FindFamily(taxon->parent);
    const NamedItem* method = family == nullptr ? nullptr : catalogue.FindMethod(family->parent);
    EXPECT_EQ(NameOf(taxon), c.taxonName);
    EXPECT_EQ(NameOf(family), c.familyName);
    EXPECT_EQ(NameOf(method), c.methodName);
  }
  // The lists keep every record in file order, names as the records give them.
  ASSERT_EQ(catalogue.Taxa().size(), 4u);
  // The second taxon 2 is still in the list, although FindTaxon does not give it. Its name keeps
  // the padding to 40 columns.
  EXPECT_EQ(catalogue.Taxa()[3].name, PadRight("Tarakihi", 40));
  EXPECT_EQ(catalogue.Bones().size(), 3u);
  EXPECT_EQ(NameOf(catalogue.FindBone(2)), "Premaxilla");
  EXPECT_EQ(read.names, (std::vector<std::string>{"FISH.DAT", "ANAT.DAT", "TAX.DAT", "CATCH.DAT",
                                                  "EQUIV.DAT", "BAG.DAT"}));
}

TEST(RegionCatalogue, FindFirstGivesWhatTheKeptRecordsGive) {
  RegionFixture region;
  region.WriteSampleRegion();
  region.WriteList("FISH.DAT", {FishLine("Cod", 1, 10), FishLine("Snapper", 2, 20),
                                FishLine("Tarakihi", 2, 10)});
  const Opened read = ReadRegion(region);
  ASSERT_FALSE(read.problem);
  const RegionCatalogue::OpenFile open = [&](std::string_view name) {
    return TextReader(region.FilePath(std::string(name)));
  };
  struct Case {
    RegionFile file;
    const NamedItem* kept;
    std::int32_t number;
  };
  const RegionCatalogue& catalogue = read.catalogue;
  // The expected records point into the catalogue held by read. Taxon 2 has two records, so both
  // ways must choose the first. For Sites the answer is none, and that is not a problem either.
  for (const Case& c : std::vector<Case>{{RegionFile::Taxa, catalogue.FindTaxon(2), 2},
                                         {RegionFile::Taxa, catalogue.FindTaxon(9), 9},
                                         {RegionFile::Bones, catalogue.FindBone(3), 3},
                                         {RegionFile::Families, catalogue.FindFamily(20), 20},
                                         {RegionFile::Methods, catalogue.FindMethod(1), 1},
                                         {RegionFile::Sites, nullptr, 1}}) {
    SCOPED_TRACE(std::string(FileName(c.file)) + " " + std::to_string(c.number));
    std::optional<RegionCatalogue::Problem> problem;
    const std::optional<NamedItem> found =
        RegionCatalogue::FindFirst(open, kDefaultNameWidth, c.file, c.number, &problem);
    EXPECT_FALSE(problem);
    // Must end the test on a mismatch: past it, a found record is compared through the kept
    // pointer, which would otherwise be null.
    ASSERT_EQ(found.has_value(), c.kept != nullptr);
    if (!found) continue;
    EXPECT_EQ(found->name, c.kept->name);
    EXPECT_EQ(found->parent, c.kept->parent);
  }
  // FindFirst opens the file at each call, so a file removed now is reported. The loop above needs
  // TAX.DAT for family 20 and has to come first.
  std::filesystem::remove(region.FilePath("TAX.DAT"));
  std::optional<RegionCatalogue::Problem> problem;
  EXPECT_FALSE(
      RegionCatalogue::FindFirst(open, kDefaultNameWidth, RegionFile::Families, 20, &problem));
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->file, RegionFile::Families);
  EXPECT_EQ(problem->kind, RegionCatalogue::Problem::Kind::NotOpened);
}

TEST(RegionCatalogue, KeepingTheFirstOfEachNumberAnswersAsEveryRecordDoes) {
  RegionFixture region;
  region.WriteSampleRegion();
  region.WriteList("FISH.DAT", {FishLine("Cod", 1, 10), FishLine("Snapper", 2, 20),
                                FishLine("Tarakihi", 2, 10)});
  // A long line's pieces are records of the count too: kept, each would cost its name.
  region.WriteList("TAX.DAT",
                   {FamilyLine("Gadidae", 10, 1), FamilyLine("Sparidae", 20, 2),
                    FamilyLine("Moridae", 20, 1), std::string(200000, 'x')},
                   999999);
  // Spaces and contexts repeat here too: space 5 and layer 1 of WN12A come twice with different
  // names, so a lookup shows which record was kept.
  region.WriteSpaces({{SpaceLine(5, "WN12A", "Square A"), {LayerLine(1, "Topsoil")}},
                      {SpaceLine(5, "WN12A", "Square A again"), {LayerLine(1, "Ash")}},
                      {SpaceLine(7, "WN13A", "Trench"), {LayerLine(4, "Sand")}}});
  const Opened every = ReadRegion(region);
  const Opened first = ReadRegion(region, kAllFiles, RegionCatalogue::Keep::FirstOfEachNumber);
  ASSERT_FALSE(every.problem);
  ASSERT_FALSE(first.problem);
  // 200000 characters in pieces of 999 make 201 records, which with the three families gives 204.
  // The count of 999999 is high enough for all of them to be read.
  EXPECT_GT(every.catalogue.Families().size(), 200u);
  // Sizes in a fixed order: taxa, families, spaces, contexts, sites. With only first records kept,
  // families are 10, 20 and the one number of the pieces, hence 3.
  const auto sizes = [](const RegionCatalogue& catalogue) {
    return std::vector<std::size_t>{catalogue.Taxa().size(), catalogue.Families().size(),
                                    catalogue.Spaces().size(), catalogue.Contexts().size(),
                                    catalogue.Sites().size()};
  };
  // The pieces of the long line all read as one number.
  EXPECT_EQ(sizes(first.catalogue),
            (std::vector<std::size_t>{2, 3, 2, 2, every.catalogue.Sites().size()}));
  // Both ways of keeping must give the same answers, the first record in the file for a repeated
  // number.
  for (const Opened* read : {&every, &first}) {
    const RegionCatalogue& catalogue = read->catalogue;
    EXPECT_EQ(NameOf(catalogue.FindTaxon(2)), "Snapper");
    EXPECT_EQ(NameOf(catalogue.FindFamily(20)), "Sparidae");
    ASSERT_NE(catalogue.FindSpace("WN12A", 5), nullptr);
    EXPECT_EQ(TrimBlanks(catalogue.FindSpace("WN12A", 5)->name), "Square A");
    ASSERT_NE(catalogue.FindContext("WN12A", 1), nullptr);
    EXPECT_EQ(TrimBlanks(catalogue.FindContext("WN12A", 1)->name), "Topsoil");
  }
}

TEST(RegionCatalogue, ReadsEachFileByItsRule) {
  struct Case {
    const char* what;
    RegionFile file;
    std::int32_t count;  // on the count line; each file holds two records
    std::size_t read;
  };
  // The catalogue files follow rule A, where a count of -1 reads nothing. BAG.DAT and EQUIV.DAT
  // follow rule B, where -1 reads both records. A positive count is an upper bound under either
  // rule: 1 stops after the first record, and 5 over two records gives two.
  const std::vector<Case> cases = {
      {"a catalogue file with a negative count", RegionFile::Taxa, -1, 0},
      {"a catalogue file counting fewer records", RegionFile::Families, 1, 1},
      {"a catalogue file counting more records", RegionFile::Methods, 5, 2},
      {"BAG.DAT with a negative count", RegionFile::Sites, -1, 2},
      {"BAG.DAT counting fewer sites", RegionFile::Sites, 1, 1},
      {"EQUIV.DAT with a negative count", RegionFile::Spaces, -1, 2},
      {"EQUIV.DAT counting no space", RegionFile::Spaces, 0, 0},
  };
  // Every file is written with two records, and only the one under test gets the count of the
  // case; the others count 2. A wrong count in one file must leave the rest as they are.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegionFixture region;
    region.WriteSampleRegion();
    region.WriteList("FISH.DAT", {FishLine("Cod", 1, 10), FishLine("Snapper", 2, 20)},
                     c.file == RegionFile::Taxa ? c.count : 2);
    region.WriteList("TAX.DAT", {FamilyLine("Gadidae", 10, 1), FamilyLine("Sparidae", 20, 2)},
                     c.file == RegionFile::Families ? c.count : 2);
    region.WriteList("CATCH.DAT", {CatchLine("Line", 1), CatchLine("Net", 2)},
                     c.file == RegionFile::Methods ? c.count : 2);
    region.WriteList("BAG.DAT",
                     {SiteLine(1, "WN12", "Wairau Bar", 17), SiteLine(2, "WN13", "Kaikoura", 100)},
                     c.file == RegionFile::Sites ? c.count : 2);
    region.WriteSpaces({{SpaceLine(5, "WN12A", "Square A"), {LayerLine(1, "Topsoil")}},
                        {SpaceLine(7, "WN13A", "Trench"), {LayerLine(4, "Sand")}}},
                       c.file == RegionFile::Spaces ? c.count : 2);
    const Opened read = ReadRegion(region);
    ASSERT_FALSE(read.problem);
    const RegionCatalogue& catalogue = read.catalogue;
    const std::vector<std::size_t> sizes = {catalogue.Taxa().size(), catalogue.Families().size(),
                                            catalogue.Methods().size(), catalogue.Sites().size(),
                                            catalogue.Spaces().size()};
    // Has to keep the order of sizes above, as the two are compared by index.
    const std::vector<RegionFile> files = {RegionFile::Taxa, RegionFile::Families,
                                           RegionFile::Methods, RegionFile::Sites,
                                           RegionFile::Spaces};
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(sizes[i], files[i] == c.file ? c.read : 2u) << FileName(files[i]);
    }
  }
}

TEST(RegionCatalogue, GathersTheContextsOfEveryBlockOfACode) {
  RegionFixture region;
  region.WriteSampleRegion();
  struct Block {
    std::string space;
    const char* layerCount;  // as the file has it
    std::vector<std::string> layers;
  };
  // A negative layer count reads no layer line (rule A), so the block after it still reads.
  std::vector<std::string>& lines = region.files["EQUIV.DAT"];
  // The file is laid out by hand, so that a layer count can differ from the lines that follow it.
  // After the title and the number of spaces, each block is a space line, a layer count and then
  // its layers. The 5 matches the five blocks below.
  lines = {"Spaces", "5"};
  for (const Block& block :
       std::vector<Block>{{SpaceLine(5, "WN12A", "Square A"),
                           "2",
                           {LayerLine(1, "Topsoil"), LayerLine(2, "Midden")}},
                          {SpaceLine(6, "WN12B", "Square B"), "1", {LayerLine(3, "Oven fill")}},
                          {SpaceLine(8, "WN12A", "Square A, north"),
                           "2",
                           {LayerLine(2, "Ash"), LayerLine(4, "Sand")}},
                          {SpaceLine(9, "WN14", "Unlayered"), "-3", {}},
                          {SpaceLine(10, "WN15", "After"), "0", {}}}) {
    lines.push_back(block.space);
    lines.push_back(block.layerCount);
    lines.insert(lines.end(), block.layers.begin(), block.layers.end());
  }
  region.WriteFiles();

  const Opened read = ReadRegion(region);
  ASSERT_FALSE(read.problem);
  const RegionCatalogue& catalogue = read.catalogue;
  std::vector<std::string> names;
  // The blanks around the code are ignored. Layers of both WN12A blocks come in file order,
  // although WN12B stands between them, and layer 2 appears twice because every record is kept.
  for (const NamedItem& layer : catalogue.ContextsOf(" WN12A ")) {
    names.push_back(std::to_string(layer.number) + " " + std::string(TrimBlanks(layer.name)));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"1 Topsoil", "2 Midden", "2 Ash", "4 Sand"}));
  struct Case {
    const char* code;
    std::int32_t layer;
    const char* name;
  };
  // Layer 2 of WN12A is in two blocks, and the first, Midden, answers; layer 4 is only in the
  // second and is found all the same. Layer 1 belongs to WN12A, so WN12B does not have it. The
  // code must match as a whole: neither its beginning WN12 nor a text that goes on after blanks
  // will do.
  for (const Case& c : std::vector<Case>{{"WN12A", 2, "Midden"},
                                         {"WN12A", 4, "Sand"},
                                         {"WN12B", 3, "Oven fill"},
                                         {"WN12B", 1, "(none)"},
                                         {"WN12", 1, "(none)"},
                                         {"WN12A  X", 1, "(none)"}}) {
    const CodedItem* context = catalogue.FindContext(c.code, c.layer);
    EXPECT_EQ(context == nullptr ? "(none)" : std::string(TrimBlanks(context->name)), c.name)
        << c.code << " " << c.layer;
  }
  // A space is found by code and number together: 8 belongs to the second WN12A block, so WN12B
  // with 8 finds nothing.
  ASSERT_NE(catalogue.FindSpace("WN12A", 8), nullptr);
  EXPECT_EQ(TrimBlanks(catalogue.FindSpace("WN12A", 8)->name), "Square A, north");
  EXPECT_EQ(catalogue.FindSpace("WN12B", 8), nullptr);
  EXPECT_TRUE(catalogue.ContextsOf("WN14").empty());
  // Found only if the count of -3 before it took no lines; otherwise this space line would have
  // been read as a layer.
  EXPECT_NE(catalogue.FindSpace("WN15", 10), nullptr);
}

TEST(RegionCatalogue, AFileThatCannotBeOpenedEndsTheReading) {
  struct Case {
    const char* what;
    bool directory;  // a directory in the file's place, else no file at all
    int error;
  };
  for (const Case& c :
       std::vector<Case>{{"missing", false, ENOENT}, {"a directory", true, EISDIR}}) {
    SCOPED_TRACE(c.what);
    RegionFixture region;
    region.WriteSampleRegion();
    std::filesystem::remove(region.FilePath("ANAT.DAT"));
    // The file has to be gone first, since a directory cannot be created over it.
    if (c.directory) std::filesystem::create_directory(region.FilePath("ANAT.DAT"));
    const Opened read =
        ReadRegion(region, {RegionFile::Taxa, RegionFile::Bones, RegionFile::Sites});
    ASSERT_TRUE(read.problem);
    EXPECT_EQ(read.problem->file, RegionFile::Bones);
    EXPECT_EQ(read.problem->kind, RegionCatalogue::Problem::Kind::NotOpened);
    EXPECT_EQ(read.problem->error, c.error);
    // Reading stops at the file that fails: BAG.DAT is not asked for, while the taxa read before
    // it stay in the catalogue.
    EXPECT_EQ(read.names, (std::vector<std::string>{"FISH.DAT", "ANAT.DAT"}));
    EXPECT_EQ(read.catalogue.Taxa().size(), 3u);
    EXPECT_TRUE(read.catalogue.Sites().empty());
  }
}

TEST(RegionCatalogue, AFailedReadEndsOnlyItsFilesData) {
  RegionFixture region;
  region.WriteSampleRegion();
  // Clears faults and counts left from earlier, so that the first read from here on is the one
  // that fails. It falls to FISH.DAT, the first file read. The region is written before this and
  // is not affected.
  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Read, 1, EIO);
  const Opened read =
      ReadRegion(region, {RegionFile::Taxa, RegionFile::Bones, RegionFile::Methods});
  // Comes before the checks, because a failed ASSERT leaves the test at once and would skip it.
  FileFaults::Reset();
  ASSERT_TRUE(read.problem);
  EXPECT_EQ(read.problem->file, RegionFile::Taxa);
  EXPECT_EQ(read.problem->kind, RegionCatalogue::Problem::Kind::ReadFailed);
  EXPECT_EQ(read.problem->error, EIO);
  // Unlike a file that cannot be opened, a failed read lets the files after it be read in full.
  EXPECT_TRUE(read.catalogue.Taxa().empty());
  EXPECT_EQ(read.catalogue.Bones().size(), 3u);
  EXPECT_EQ(read.catalogue.Methods().size(), 2u);
}

TEST(RegionCatalogue, NamesTheSiteOfASpaceCodeByTheProgramsOneRule) {
  RegionFixture region;
  region.WriteSampleRegion();
  // Site codes fill four columns. Blanks after a code do not count, so "KE  " claims KE01, but a
  // blank before it does, so " OTP" claims only a space code that starts with that blank. WN12A
  // begins with both WN1 and WN12 and must go to site 4, the longer code, although site 3 stands
  // first in the file.
  region.WriteList("BAG.DAT",
                   {SiteLine(1, " OTP", "Otter Point", 5), SiteLine(2, "KE  ", "Kelp Cove", 6),
                    SiteLine(3, "WN1 ", "Waikanae", 7), SiteLine(4, "WN12", "Waikanae North", 8)});
  const Opened read = ReadRegion(region, {RegionFile::Sites});
  ASSERT_FALSE(read.problem);
  struct Case {
    const char* spaceCode;
    std::int32_t site;  // 0 for none
  };
  // The fault this guards: a site code trimmed on both sides would claim "OTP1".
  for (const Case& c : std::vector<Case>{
           {"OTP1", 0}, {" OTP1", 1}, {"KE01", 2}, {"WN1X", 3}, {"WN12A", 4}, {"ZZ9", 0}}) {
    const SiteItem* site = read.catalogue.SiteOf(c.spaceCode);
    EXPECT_EQ(site == nullptr ? 0 : site->number, c.site) << c.spaceCode;
  }
  // The code as it stands in its columns, and the counter.
  EXPECT_EQ(read.catalogue.Sites()[0].code, " OTP");
  EXPECT_EQ(read.catalogue.Sites()[3].bagNumber, 8);
}

}  // namespace
