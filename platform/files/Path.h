#pragma once

#include <string>
#include <string_view>

/// The path to open for a path as the lab wrote it: every `\` becomes `/`; then each component
/// that does not exist as written is matched without regard to case (ASCII) against the entries
/// of its directory (an exact match wins; among several case-variants the first in sorted
/// order). A component that exists in no case is kept as written (so a new file is created
/// under the name given). "." and ".." and empty components pass through; a relative path
/// stays relative.
std::string ResolvePath(std::string_view labPath);
