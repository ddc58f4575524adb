/*
 * Builds records with fields at fixed columns, joins them into a region's files and writes those
 * byte for byte. There are two routes to the disk: WriteList, WriteSpaces and WriteProfile put a
 * file together and write it at once, while FillRecordedRegion lays lines into files, where a test
 * may change them until WriteFiles writes them out. Both end in WriteBytes and need the data
 * directory the constructor makes. The executable path it sets lives outside the object, so the
 * destructor has to clear it.
 */
#include "tests/support/RegionFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files/ExecutablePath.h"

namespace {

const char* const kEnd = "\r\n";

// Cuts or fills to exactly width: "WN12A" at 7 gains two blanks. The early return keeps a negative
// width from turning into a huge size_t.
std::string Padded(const std::string& text, std::int32_t width) {
  if (width <= 0) return std::string();
  std::string out = text.substr(0, static_cast<size_t>(width));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

// text placed so that it starts at column `column` of out (out padded with blanks first).
void PutAt(std::string& out, size_t column, const std::string& text) {
  // Text already past the column is not cut, so a long field pushes the rest right: in LayerLine
  // the number 12345 makes the name start at column 5, not 4.
  if (out.size() < column) out.resize(column, ' ');
  out += text;
}

}  // namespace

std::string FishLine(const std::string& name, std::int32_t number, std::int32_t family,
                     std::int32_t width) {
  std::string out = Padded(name, width);
  // With width 40 the number has columns 41 to 45 and the family starts at 46, so a number of five
  // digits touches it.
  PutAt(out, static_cast<size_t>(width) + 1, std::to_string(number));
  PutAt(out, static_cast<size_t>(width) + 6, std::to_string(family));
  return out;
}

std::string BoneLine(std::int32_t number, const std::string& name, std::int32_t width) {
  std::string out = std::to_string(number);
  PutAt(out, 5, Padded(name, width));
  return out;
}

std::string FamilyLine(const std::string& name, std::int32_t number, std::int32_t catchMethod,
                       std::int32_t width) {
  return FishLine(name, number, catchMethod, width);
}

std::string CatchLine(const std::string& name, std::int32_t number, std::int32_t width) {
  std::string out = Padded(name, width);
  PutAt(out, static_cast<size_t>(width) + 1, std::to_string(number));
  return out;
}

std::string LayerLine(std::int32_t number, const std::string& name, std::int32_t width) {
  std::string out = std::to_string(number);
  PutAt(out, 4, Padded(name, width));
  return out;
}

std::string SiteLine(std::int32_t number, const std::string& code, const std::string& name,
                     std::int32_t bagNumber, std::int32_t width) {
  std::string out = std::to_string(number);
  PutAt(out, 7, Padded(code, 4));
  PutAt(out, 12, Padded(name, width));
  // No column is asked for: the padded name ends where 12 + width begins, so with width 40 the bag
  // number starts at column 52.
  out += std::to_string(bagNumber);
  return out;
}

std::string SpaceLine(std::int32_t number, const std::string& code, const std::string& name) {
  std::string out = std::to_string(number);
  PutAt(out, 4, Padded(code, 7));
  PutAt(out, 12, name);
  return out;
}

std::string PadRight(std::string text, std::size_t length) {
  if (text.size() < length) text.resize(length, ' ');
  return text;
}

std::string PadNumber(long long number, std::size_t width) {
  const std::string digits = std::to_string(number);
  // The comparison keeps the unsigned subtraction from wrapping; a number wider than width is kept
  // whole. PadNumber(16, 6) gives four blanks and "16".
  return std::string(digits.size() < width ? width - digits.size() : 0, ' ') + digits;
}

// root_ is read from dir_, so dir_ has to stay declared before it in the class: members are
// initialised in declaration order.
RegionFixture::RegionFixture(std::string code, std::string name)
    : root_(dir_.Path()), code_(std::move(code)), name_(std::move(name)) {
  EXPECT_FALSE(root_.empty()) << "no temporary directory";
  std::filesystem::create_directory(root_ + "/data");
  SetExecutablePathForTests(root_ + "/bonarix");
}

// The body runs before dir_ is destroyed, so the override is gone by the time the directory is
// removed.
RegionFixture::~RegionFixture() { SetExecutablePathForTests(std::string()); }

std::string RegionFixture::RegionLine() const {
  return code_ + "=" + name_ + "," + DataDirectory();
}

std::string RegionFixture::FilePath(const std::string& name) const {
  return DataDirectory() + code_ + name;
}

std::string RegionFixture::WorkPath(const std::string& name) const {
  return DataDirectory() + name;
}

void RegionFixture::WriteList(const std::string& name, const std::vector<std::string>& records,
                              std::optional<std::int32_t> count) const {
  std::string bytes = std::string("Header of ") + name + kEnd;
  // A given count is written as it stands, so a test can make the header disagree with the
  // records.
  bytes += std::to_string(count.value_or(static_cast<std::int32_t>(records.size()))) + kEnd;
  for (const std::string& record : records) bytes += record + kEnd;
  WriteBytes(FilePath(name), bytes);
}

void RegionFixture::WriteSpaces(const std::vector<SpaceBlock>& spaces,
                                std::optional<std::int32_t> count) const {
  std::string bytes = std::string("Spaces and their contexts") + kEnd;
  bytes += std::to_string(count.value_or(static_cast<std::int32_t>(spaces.size()))) + kEnd;
  for (const SpaceBlock& space : spaces) {
    bytes += space.spaceLine + kEnd;
    // This count is the real one; the count parameter replaces just the number of spaces.
    bytes += std::to_string(space.layerLines.size()) + kEnd;
    for (const std::string& layer : space.layerLines) bytes += layer + kEnd;
  }
  WriteBytes(FilePath("EQUIV.DAT"), bytes);
}

void RegionFixture::WriteProfile(const ProfileKeys& fishes,
                                 const std::vector<std::string>& otherRegions) const {
  std::string bytes = std::string("[Fishes]") + kEnd;
  for (const auto& [key, value] : fishes) bytes += key + "=" + value + kEnd;
  bytes += std::string("[Regions]") + kEnd + RegionLine() + kEnd;
  for (const std::string& line : otherRegions) bytes += line + kEnd;
  WriteBytes(ProfilePath(), bytes);
}

void RegionFixture::WriteSampleRegion() const {
  WriteList("FISH.DAT",
            {FishLine("Cod", 1, 10), FishLine("Snapper", 2, 20), FishLine("Hapuku", 3, 99)});
  WriteList("ANAT.DAT",
            {BoneLine(1, "Dentary"), BoneLine(2, "Premaxilla"), BoneLine(3, "Vertebra")});
  WriteList("TAX.DAT", {FamilyLine("Gadidae", 10, 1), FamilyLine("Sparidae", 20, 2)});
  WriteList("CATCH.DAT", {CatchLine("Line", 1), CatchLine("Net", 2)});
  WriteList("BAG.DAT",
            {SiteLine(1, "WN12", "Wairau Bar", 17), SiteLine(2, "WN13", "Kaikoura", 100)});
  WriteSpaces(
      {{SpaceLine(5, "WN12A", "Square A"), {LayerLine(1, "Topsoil"), LayerLine(2, "Midden")}},
       {SpaceLine(6, "WN12B", "Square B"), {LayerLine(3, "Oven fill")}},
       {SpaceLine(7, "WN13A", "Trench"), {LayerLine(4, "Sand")}}});
  // The code fills 7 columns, then six numbers stand right-aligned in 6 columns each: space 5,
  // layer 1, bone 1, two bones, taxon 1, bag 16. EntryBuilder's defaults describe this same entry,
  // so the two have to change together.
  WriteBytes(FilePath("BASE.DAT"), "WN12A       5     1     1     2     1    16\r\n");
}

void RegionFixture::RememberInProfile(std::int32_t site, std::int32_t space, std::int32_t layer,
                                      std::int32_t fish, std::int32_t bone,
                                      const std::string& bones) const {
  // NameWidth has to match the width WriteSampleRegion's lines are built with, their default of
  // 40. bones is taken as text, so a test can store a value that is no number.
  WriteProfile({{"NameWidth", "40"},
                {"LastRegion", code_},
                {"BagColour", "255,255,0,0,0,127,0,0,63"},
                {"LastSite", std::to_string(site)},
                {"LastSpace", std::to_string(space)},
                {"LastLayer", std::to_string(layer)},
                {"LastFish", std::to_string(fish)},
                {"LastBone", std::to_string(bone)},
                {"LastBones", bones}});
}

void RegionFixture::WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(static_cast<bool>(out)) << "could not write " << path;
}

std::optional<std::string> RegionFixture::ReadBytes(const std::string& path) {
  // The leading :: picks the free function from TempDir.h; without it the name would find this
  // member, which would call itself without end.
  return ::ReadBytes(path);
}

bool RegionFixture::Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

void RegionFixture::FillRecordedRegion(std::int32_t w) {
  files["FISH.DAT"] = {"Taxa", "3", FishLine("Gadus morhua", 101, 10, w),
                       FishLine("Clupea harengus", 102, 20, w),
                       FishLine("Salmo salar", 103, 30, w)};
  files["ANAT.DAT"] = {"Bones", "2", BoneLine(1, "Dentary", w), BoneLine(2, "Vertebra", w)};
  files["TAX.DAT"] = {"Families", "3", FamilyLine("Gadidae", 10, 1, w),
                      FamilyLine("Clupeidae", 20, 2, w), FamilyLine("Salmonidae", 30, 1, w)};
  files["CATCH.DAT"] = {"Methods", "2", CatchLine("Line fishing", 1, w),
                        CatchLine("Netting", 2, w)};
  files["EQUIV.DAT"] = {"Spaces",
                        "3",
                        SpaceLine(1, "OTPT-01", "Trench A"),
                        "2",
                        LayerLine(1, "Upper midden", w),
                        LayerLine(2, "Lower midden", w),
                        SpaceLine(2, "OTPT-02", "Trench B"),
                        "1",
                        LayerLine(1, "Floor", w),
                        SpaceLine(3, "KELP-01", "Unit 1"),
                        "1",
                        LayerLine(1, "Ash", w)};
  files["BAG.DAT"] = {"Sites", "2", SiteLine(1, "OTPT", "Otter Point", 17, w),
                      SiteLine(2, "KELP", "Kelp Cove", 85, w)};
  // Each site's number in BAG.DAT is one above its highest bag here: OTPT has bags 15 and 16 and
  // says 17, KELP has 84 and says 85.
  files["BASE.DAT"] = {EntryText("OTPT-01", 1, 2, 1, 3, 101, 15),
                       EntryText("OTPT-02", 2, 1, 2, 12, 102, 16),
                       EntryText("KELP-01", 3, 1, 1, 1, 103, 84)};
}

void RegionFixture::WriteFiles(const std::string& lineEnd) const {
  for (const auto& [name, lines] : files) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + lineEnd;
    WriteBytes(FilePath(name), bytes);
  }
}
