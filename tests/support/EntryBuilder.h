#pragma once

#include <cstdint>
#include <string>

#include "refdata/EntryLine.h"

// The one way the tests make a BASE.DAT entry line for their input files. A test that checks
// what the program wrote spells the expected bytes out instead, so that a fault in the entry
// line's writer is not repeated in the expectation.

/// One entry of BASE.DAT, built by naming the fields a test cares about. Unset fields are those
/// of the sample region's entry (RegionFixture::WriteSampleRegion): space 5 with its code
/// "WN12A  " as EQUIV.DAT's columns give it, context 1, bone 1, two bones, taxon 1, bag 16. Each
/// setter returns a changed copy, so a test may keep a base entry and vary it per use.
class EntryBuilder {
 public:
  /// The space: its code (written as given, up to its first 7 characters) and number.
  EntryBuilder Space(std::string code, std::int32_t number) const;
  /// The stratigraphic context (the entry's layer number).
  EntryBuilder Layer(std::int32_t number) const;
  /// The bone (ANAT.DAT's number).
  EntryBuilder Bone(std::int32_t number) const;
  /// The number of bones.
  EntryBuilder Bones(std::int32_t count) const;
  /// The taxon (FISH.DAT's number).
  EntryBuilder Taxon(std::int32_t number) const;
  /// The bag number.
  EntryBuilder Bag(std::int32_t number) const;

  /// The line as the entry line's writer appends it, with its CR LF.
  std::string Line() const;
  /// Line() without its CR LF, as RegionFixture::files holds a line.
  std::string Text() const;

 private:
  // A copy with one of the entry's numbers changed.
  EntryBuilder With(std::int32_t EntryLine::*field, std::int32_t value) const;

  std::string code_ = "WN12A  ";
  // The entry's numbers in the line's order, as the class comment gives them; its code is
  // code_, set only as the line is written, so that a copy never views another's code.
  EntryLine numbers_{{}, 5, 1, 1, 2, 1, 16};
};

/// EntryBuilder's Text() for all its fields in the line's order, for the tables of the tools'
/// tests, which give every field of each entry.
std::string EntryText(const std::string& spaceCode, std::int32_t space, std::int32_t layer,
                      std::int32_t bone, std::int32_t bones, std::int32_t taxon,
                      std::int32_t bagNumber);
