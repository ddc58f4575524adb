#pragma once

#include <ostream>

/// bonarix-check: reads a region's reference files as the program does and writes to out,
/// with file and line, what will surprise a user (see RegionCheck), then a summary line.
/// Returns the exit status: 0 no fault (notes alone give 0), 1 faults found, 2 a usage error
/// or a report that could not be written.
int RunCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
