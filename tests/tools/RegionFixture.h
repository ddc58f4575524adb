#pragma once

#include <map>
#include <string>
#include <vector>

#include "refdata/EntryLine.h"
#include "tests/support/TempDir.h"

/// text padded with blanks on the right to width characters (never cut).
inline std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

/// number right-aligned in width columns.
inline std::string PadNumber(long long number, std::size_t width) {
  const std::string digits = std::to_string(number);
  return std::string(digits.size() < width ? width - digits.size() : 0, ' ') + digits;
}

/// Record lines laid out in the columns the reference files use, for a name width w.
struct Lines {
  static std::string Fish(const std::string& name, int number, int family, std::size_t w) {
    return PadRight(name, w) + " " + PadNumber(number, 3) + "  " + std::to_string(family);
  }
  static std::string Family(const std::string& name, int number, int method, std::size_t w) {
    return Fish(name, number, method, w);
  }
  static std::string Method(const std::string& name, int number, std::size_t w) {
    return PadRight(name, w) + " " + PadNumber(number, 3);
  }
  static std::string Bone(int number, const std::string& name) { return PadNumber(number, 4) + " " + name; }
  static std::string Layer(int number, const std::string& name) { return PadNumber(number, 3) + " " + name; }
  static std::string Space(int number, const std::string& code, const std::string& name) {
    return PadNumber(number, 3) + " " + PadRight(code, 7) + " " + name;
  }
  static std::string Site(int number, const std::string& code, const std::string& name, int bag, std::size_t w) {
    return PadNumber(number, 5) + "  " + PadRight(code, 4) + " " + PadRight(name, w) + PadNumber(bag, 8);
  }
  /// An entry line as the program appends it, without its line end.
  static std::string Entry(const std::string& code, int space, int layer, int bone, int bones, int taxon, int bag) {
    std::string line = FormatEntryLine(EntryLine{code, space, layer, bone, bones, taxon, bag});
    line.resize(line.size() - 2);  // the CR LF
    return line;
  }
};

/// A small consistent region "PAC" in a fresh temporary directory: three taxa, two bones, three
/// families, two catching methods, three spaces of two sites with their contexts, two sites, and
/// a database of three entries. Tests change the lines of a file, then Write.
class RegionFixture {
public:
  explicit RegionFixture(std::size_t w = 40) : w_(w) {
    files["FISH.DAT"] = {"Taxa", "3", Lines::Fish("Gadus morhua", 101, 10, w), Lines::Fish("Clupea harengus", 102, 20, w),
                         Lines::Fish("Salmo salar", 103, 30, w)};
    files["ANAT.DAT"] = {"Bones", "2", Lines::Bone(1, "Dentary"), Lines::Bone(2, "Vertebra")};
    files["TAX.DAT"] = {"Families", "3", Lines::Family("Gadidae", 10, 1, w), Lines::Family("Clupeidae", 20, 2, w),
                        Lines::Family("Salmonidae", 30, 1, w)};
    files["CATCH.DAT"] = {"Methods", "2", Lines::Method("Line fishing", 1, w), Lines::Method("Netting", 2, w)};
    files["EQUIV.DAT"] = {"Spaces",
                          "3",
                          Lines::Space(1, "OTPT-01", "Trench A"),
                          "2",
                          Lines::Layer(1, "Upper midden"),
                          Lines::Layer(2, "Lower midden"),
                          Lines::Space(2, "OTPT-02", "Trench B"),
                          "1",
                          Lines::Layer(1, "Floor"),
                          Lines::Space(3, "KELP-01", "Unit 1"),
                          "1",
                          Lines::Layer(1, "Ash")};
    files["BAG.DAT"] = {"Sites", "2", Lines::Site(1, "OTPT", "Otter Point", 17, w),
                        Lines::Site(2, "KELP", "Kelp Cove", 85, w)};
    files["BASE.DAT"] = {Lines::Entry("OTPT-01", 1, 2, 1, 3, 101, 15), Lines::Entry("OTPT-02", 2, 1, 2, 12, 102, 16),
                         Lines::Entry("KELP-01", 3, 1, 1, 1, 103, 84)};
  }

  /// The region's directory, ending in its separator.
  std::string Directory() const { return dir_.Path() + "/"; }
  /// The path of a region file (code and name joined, as the program does).
  std::string PathOf(const std::string& name) const { return Directory() + "PAC" + name; }
  /// A path inside the directory.
  std::string operator/(const std::string& name) const { return dir_ / name; }

  /// Writes every file, each line ended by lineEnd.
  void Write(const std::string& lineEnd = "\r\n") const {
    for (const auto& [name, lines] : files) {
      std::string bytes;
      for (const std::string& line : lines) bytes += line + lineEnd;
      WriteBytes(PathOf(name), bytes);
    }
  }

  /// The lines of each file, by name without the code ("FISH.DAT").
  std::map<std::string, std::vector<std::string>> files;

private:
  std::size_t w_;
  TempDir dir_;
};
