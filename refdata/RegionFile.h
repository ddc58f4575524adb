#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "refdata/FileMessages.h"
#include "refdata/Item.h"
#include "refdata/ReadingRules.h"

// The reference files of a region, each named once with the rule its records are read by and the
// program's messages about it. Every reader (the form, the review, the export, the checker, the
// walks) takes them from here, so a file's rule is never restated at a call site.

/// A reference file of a region.
enum class RegionFile { Taxa, Bones, Families, Methods, Spaces, Sites };

/// What the program knows of one reference file.
struct RegionFileKind {
  /// Which file: its place in kRegionFiles.
  RegionFile file;
  /// Its name in the region's folder (matched without regard to case).
  const char* name;
  /// The rule its records are read by (EQUIV.DAT: its space blocks).
  ReadingRule rule;
  /// The rule of the lines nested in each record (EQUIV.DAT: a space's layer lines, after the
  /// space's layer-count line); none where a record is one line.
  std::optional<ReadingRule> nestedRule;
  /// The program's message when the file cannot be opened as the form loads its lists; the
  /// file's path follows on a line of its own.
  const char* missingMessage;
  /// The program's message, which ends the load, when the file counts no record; null where an
  /// empty list is no error.
  const char* emptyMessage;
};

/// Every reference file, in the order of RegionFile.
inline constexpr std::array<RegionFileKind, 6> kRegionFiles = {{
    {RegionFile::Taxa, "FISH.DAT", ReadingRule::A, std::nullopt, kCouldNotFindFile, nullptr},
    {RegionFile::Bones, "ANAT.DAT", ReadingRule::A, std::nullopt, kCouldNotFindFile, nullptr},
    {RegionFile::Families, "TAX.DAT", ReadingRule::A, std::nullopt, kCouldNotFindFile, nullptr},
    {RegionFile::Methods, "CATCH.DAT", ReadingRule::A, std::nullopt, kCouldNotFindFile, nullptr},
    {RegionFile::Spaces, "EQUIV.DAT", ReadingRule::B, ReadingRule::A, kUnableToFindSpaceFile,
     kSpaceFileBadFormat},
    {RegionFile::Sites, "BAG.DAT", ReadingRule::B, std::nullopt, kUnableToFindBagFile,
     kBagFileBadFormat},
}};

// KindOf finds an entry by its place.
static_assert(
    [] {
      for (std::size_t i = 0; i < kRegionFiles.size(); ++i) {
        if (static_cast<std::size_t>(kRegionFiles[i].file) != i) return false;
      }
      return true;
    }(),
    "kRegionFiles is in the order of RegionFile");

/// The table's entry of file.
constexpr const RegionFileKind& KindOf(RegionFile file) {
  return kRegionFiles[static_cast<std::size_t>(file)];
}
/// The file's name ("FISH.DAT").
constexpr const char* FileName(RegionFile file) { return KindOf(file).name; }
/// The rule the file's records are read by.
constexpr ReadingRule RuleOf(RegionFile file) { return KindOf(file).rule; }
/// The rule of EQUIV.DAT's layer lines within a space block.
inline constexpr ReadingRule kLayerRule = *KindOf(RegionFile::Spaces).nestedRule;

/// The catalogue file a record class is read from (FISH.DAT: Fish, ANAT.DAT: Bone, TAX.DAT:
/// Family, CATCH.DAT: CatchMethod).
template <class Record>
struct FileOfRecord;
template <>
struct FileOfRecord<Fish> : std::integral_constant<RegionFile, RegionFile::Taxa> {};
template <>
struct FileOfRecord<Bone> : std::integral_constant<RegionFile, RegionFile::Bones> {};
template <>
struct FileOfRecord<Family> : std::integral_constant<RegionFile, RegionFile::Families> {};
template <>
struct FileOfRecord<CatchMethod> : std::integral_constant<RegionFile, RegionFile::Methods> {};

/// WalkItems over the catalogue file of Record, after its header and count, by that file's rule.
template <class Record, class Source, class Handle>
WalkEnd WalkCatalogue(Source& source, std::int32_t count, std::int32_t nameWidth, Handle&& handle) {
  return WalkItems<Record>(source, RuleOf(FileOfRecord<Record>::value), count, nameWidth,
                           std::forward<Handle>(handle));
}
