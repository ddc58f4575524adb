#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "refdata/EntryLine.h"

/// What a rewrite of one line of a working copy did.
enum class RewriteResult {
  Done,     // the copy now holds the new line in place of the old
  Changed,  // the old line is no longer where it was: nothing written
  Failed,   // a read, write, flush or rename failed: the copy is as it was
};

/// Replaces the line that begins at offset in the file at path, which must hold exactly
/// oldLine there, with newLine (empty: the line is removed); every other byte stays, the rest
/// of the file following the new line. The file is replaced whole (ReplaceWhole), so that
/// whatever fails it keeps its old bytes, and a line whose length changes never leaves the
/// rest half moved.
RewriteResult ReplaceLine(std::string_view path, std::int64_t offset, std::string_view oldLine,
                          std::string_view newLine);

/// The space code exactly as line (read as entry) holds it, trailing blanks included, so that a
/// line written anew for a corrected entry keeps its code's bytes: everything before the
/// numbers as the program writes them; for a line written otherwise, the code as read.
std::string WrittenSpaceCode(std::string_view line, const EntryLine& entry);
