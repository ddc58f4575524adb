#pragma once

#include <string_view>

/// Replaces the file at path by bytes in one step, so that a failure never leaves half a file:
/// a temporary file beside it (named after the process, so two programs never share one) is
/// written and flushed, given the mode of the file it replaces when that exists, renamed over
/// path, and the directory flushed. False on any failure, errno kept; the temporary file is
/// then removed and the file at path is as it was (unless only the directory's flush failed).
/// Every step goes through the FileFaults seam. path is taken as it stands (resolve it first).
bool ReplaceWhole(std::string_view path, std::string_view bytes);
