#pragma once

#include <optional>
#include <string_view>

#include "platform/files/RawFile.h"

/// Appends line to the file at path and closes it; false when the open, the write or the
/// close failed, so a line that may not have reached the file is never reported as saved. A
/// missing file is never created (false): a working copy that vanished would otherwise come
/// back holding only the new lines, and replace the region's data at the end of the run.
/// With expected, the file opened must be that very file (false, errno ESTALE, nothing
/// written, when another file now has its name: another program's copy, or one put there by
/// another tool).
bool AppendEntryLine(std::string_view path, std::string_view line,
                     std::optional<FileId> expected = std::nullopt);
