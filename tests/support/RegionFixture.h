#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/EntryBuilder.h"
#include "tests/support/TempDir.h"

// A region laid out in a fresh temporary directory (TempDir), removed with everything in it
// when the fixture goes: the region's data files under <root>/data/, the profile BONARIX.RUV
// in <root>, and the running executable made to appear in <root> so that the form finds that
// profile beside it.

/// Record lines in the column layouts of the reference files, for a name width (default 40).
/// Names are padded with blanks (or cut) to the width; numbers stand where the readers look.
std::string FishLine(const std::string& name, std::int32_t number, std::int32_t family,
                     std::int32_t width = 40);
std::string BoneLine(std::int32_t number, const std::string& name, std::int32_t width = 40);
std::string FamilyLine(const std::string& name, std::int32_t number, std::int32_t catchMethod,
                       std::int32_t width = 40);
std::string CatchLine(const std::string& name, std::int32_t number, std::int32_t width = 40);
std::string LayerLine(std::int32_t number, const std::string& name, std::int32_t width = 40);
/// A BAG.DAT line: number from column 0, the code (4 characters) from column 7, the name in
/// columns 12 to 12+width-1, the bag number right after.
std::string SiteLine(std::int32_t number, const std::string& code, const std::string& name,
                     std::int32_t bagNumber, std::int32_t width = 40);
/// An EQUIV.DAT space line: number from column 0, the code (7 characters) from column 4, the
/// name from column 12.
std::string SpaceLine(std::int32_t number, const std::string& code, const std::string& name);

/// text padded with blanks on the right to length characters (never cut).
std::string PadRight(std::string text, std::size_t length);
/// number right-aligned in width columns.
std::string PadNumber(long long number, std::size_t width);

/// One space of EQUIV.DAT with its layer lines.
struct SpaceBlock {
  std::string spaceLine;
  std::vector<std::string> layerLines;
};

/// The keys of the profile's "Fishes" section, in file order.
using ProfileKeys = std::vector<std::pair<std::string, std::string>>;

class RegionFixture {
 public:
  /// Makes the directories and points the executable's path at <root>/bonarix. The region's
  /// profile line is code=name,<root>/data/. No file is written yet.
  explicit RegionFixture(std::string code = "PAC", std::string name = "Pacific coast");
  /// Removes the directory and forgets the executable override.
  ~RegionFixture();
  RegionFixture(const RegionFixture&) = delete;
  RegionFixture& operator=(const RegionFixture&) = delete;

  /// The temporary directory, no trailing separator.
  const std::string& Root() const { return root_; }
  /// The region's data directory as its profile line gives it (ends in '/').
  std::string DataDirectory() const { return root_ + "/data/"; }
  const std::string& Code() const { return code_; }
  /// "code=name,directory", as a line of the profile's "Regions" section.
  std::string RegionLine() const;
  /// A file of the region: data directory + code + name (e.g. "FISH.DAT").
  std::string FilePath(const std::string& name) const;
  /// A file in the data directory without the code (e.g. "delme.dat").
  std::string WorkPath(const std::string& name) const;
  /// Path of the profile beside the executable.
  std::string ProfilePath() const { return root_ + "/BONARIX.RUV"; }

  /// Writes a reference file: a header line, the count (the number of records unless given),
  /// then the records, each with CR LF.
  void WriteList(const std::string& name, const std::vector<std::string>& records,
                 std::optional<std::int32_t> count = std::nullopt) const;
  /// Writes EQUIV.DAT from space blocks: each space line, its layer count, its layers.
  void WriteSpaces(const std::vector<SpaceBlock>& spaces,
                   std::optional<std::int32_t> count = std::nullopt) const;
  /// Writes the profile: "Fishes" with these keys, then "Regions" with this region's line and
  /// the extra region lines given.
  void WriteProfile(const ProfileKeys& fishes,
                    const std::vector<std::string>& otherRegions = {}) const;

  /// A complete small region (name width 40): taxa Cod 1 (family 10), Snapper 2 (family 20),
  /// Hapuku 3 (family 99, not in TAX.DAT); bones 1 Dentary, 2 Premaxilla, 3 Vertebra; families
  /// Gadidae 10 (method 1), Sparidae 20 (method 2); methods Line 1, Net 2; sites 1 WN12
  /// "Wairau Bar" bag 17, 2 WN13 "Kaikoura" bag 100; spaces 5 WN12A (layers 1, 2), 6 WN12B
  /// (layer 3), 7 WN13A (layer 4); a BASE.DAT of one entry. No profile.
  void WriteSampleRegion() const;
  /// The profile for the sample region, remembering site, space, layer, taxon, bone and bones.
  void RememberInProfile(std::int32_t site, std::int32_t space, std::int32_t layer,
                         std::int32_t fish, std::int32_t bone, const std::string& bones) const;

  /// The lines of each region file, by name without the code ("FISH.DAT"), that WriteFiles
  /// writes: a test changes a line or a file, then writes them all.
  std::map<std::string, std::vector<std::string>> files;
  /// Fills files with a consistent region of recorded bags (name width): taxa 101 Gadus morhua,
  /// 102 Clupea harengus, 103 Salmo salar; bones 1 Dentary, 2 Vertebra; families 10 Gadidae,
  /// 20 Clupeidae, 30 Salmonidae; methods 1 Line fishing, 2 Netting; spaces 1 OTPT-01 (layers
  /// 1, 2), 2 OTPT-02 (layer 1), 3 KELP-01 (layer 1); sites 1 OTPT bag 17, 2 KELP bag 85; a
  /// database of three entries (bags 15, 16, 84).
  void FillRecordedRegion(std::int32_t width = 40);
  /// Writes every file of files into the data directory, each line ended by lineEnd.
  void WriteFiles(const std::string& lineEnd = "\r\n") const;

  /// Writes bytes to path (replacing it); fails the test when that fails.
  static void WriteBytes(const std::string& path, const std::string& bytes);
  /// The bytes of path; nothing when it cannot be read.
  static std::optional<std::string> ReadBytes(const std::string& path);
  /// True when path exists.
  static bool Exists(const std::string& path);

 private:
  TempDir dir_;
  std::string root_;
  std::string code_;
  std::string name_;
};
