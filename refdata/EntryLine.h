#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "refdata/TextUtils.h"

/// One entry of a region's database, BASE.DAT: which bag of which space and context holds how
/// many of which bone of which taxon. The fields are named so that they cannot be swapped.
struct EntryLine {
  /// The space code. Written: its first kCodeSize characters, up to a NUL, not padded. Read:
  /// without the blanks around it (it may hold blanks inside), a view into the line read.
  std::string_view spaceCode;
  std::int32_t spaceNumber = 0;
  std::int32_t layerNumber = 0;
  std::int32_t boneNumber = 0;
  std::int32_t bonesCount = 0;
  std::int32_t taxonNumber = 0;
  std::int32_t bagNumber = 0;

  /// Characters a space code has at most.
  static constexpr std::size_t kCodeSize = kSpaceCodeWidth;
  /// The six numbers after the code, in the order above.
  static constexpr int kNumbers = 6;
};

/// The line the program appends for entry: the space code, then the six numbers each after one
/// blank, right-aligned in 5 columns (wider when they need it), then CR LF.
std::string FormatEntryLine(const EntryLine& entry);

/// How ParseEntryLine reads the six numbers of the usual line (each as "%5d" writes it): in one
/// pass, 16 bytes a step (Wide; the export reads a million lines), or field by field as any
/// other line is (FieldByField, the plain path the wide read is held to). Both give the same
/// result for every line.
enum class NumberRead { Wide, FieldByField };

/// Reads line (a line end of CRs and LFs optional) as an entry line: six whole 32-bit decimal
/// numbers at its end, each after at least one blank or tab, an optional '-' before the digits;
/// before them the space code, at most kCodeSize characters once its blanks are removed.
/// Nothing when the line is not one the program can have written (a line cut short by a crash,
/// a stray text), so it can never count as a bag; then problem, when given, says why.
/// spaceCode views into line. read: see NumberRead.
std::optional<EntryLine> ParseEntryLine(std::string_view line, std::string* problem = nullptr,
                                        NumberRead read = NumberRead::Wide);
