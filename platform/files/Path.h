#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The path to open for a path as the lab wrote it: every `\` becomes `/`; then each component
/// is matched without regard to case (ASCII) against the entries of its directory. A directory
/// that exists as written is taken as written, else its first case-variant in sorted order.
/// The last component always becomes its first case-variant in sorted order, so every spelling
/// of a file's name reaches the same file. A component that exists in no case is kept as
/// written (so a new file is created under the name given). "." and ".." and empty components pass through; a relative path
/// stays relative.
std::string ResolvePath(std::string_view labPath);

/// The names of the entries of a directory (resolved as ResolvePath does), "." and ".." left
/// out, in byte order; empty when it cannot be read.
std::vector<std::string> DirectoryNames(std::string_view labDirectory);

/// Whether two names are equal without regard to (ASCII) case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
