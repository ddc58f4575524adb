#pragma once

#include <string>

/// The baseline the benchmarks compare with: every byte of the file through read(2), nothing
/// looked at but the count. -1 when the file cannot be opened.
long RawRead(const std::string& path);

/// Writes bytes as the whole of the file at path (created or truncated); false on any failure.
bool WriteBytes(const std::string& path, const std::string& bytes);
