#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The path to open for a path as the lab wrote it: every `\` becomes `/`; then each component
/// is matched without regard to case (ASCII) against the entries of its directory. A directory
/// that exists as written is taken as written, else its first case-variant in sorted order.
/// The last component always becomes its first case-variant in sorted order, so every spelling
/// of a file's name reaches the same file. A component that exists in no case is kept as
/// written (so a new file is created under the name given). "." and ".." and empty components pass
/// through; a relative path stays relative. Each look-up is counted for FileFaults (Stat, List).
/// Nothing when a look-up on the way failed for another reason than a name's absence (errno kept):
/// then no spelling is sure, not even the one as written, and the layer's operations fail rather
/// than take it.
std::optional<std::string> TryResolvePath(std::string_view labPath);

/// TryResolvePath for a caller that only names or compares the file: when a look-up fails, the
/// path as written with its separators normalised (every operation of the layer resolves it
/// again, and fails there).
std::string ResolvePath(std::string_view labPath);

/// The names of the entries of a directory (resolved as ResolvePath does), "." and ".." left
/// out, in byte order, the read counted as one List for FileFaults; nothing when it cannot be
/// resolved or read (errno kept; ENOENT: there is no such directory), so that a directory that
/// cannot be read is never taken for an empty one.
std::optional<std::vector<std::string>> DirectoryNames(std::string_view labDirectory);

/// Whether two names are equal without regard to (ASCII) case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
