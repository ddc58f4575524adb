#pragma once

#include <string_view>

/// Copies source to destination up to the first Ctrl-Z (26) byte, which ends the data and is
/// never copied. The destination is created or truncated first, so a missing source leaves an
/// empty destination. Returns 0 when every byte before the end of the data reached the
/// destination and it closed cleanly; -1 on any failure to open, read, write or close, so a
/// short copy is never taken for a good one.
int CopyToEndOfData(std::string_view source, std::string_view destination);
