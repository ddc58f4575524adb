#pragma once

#include <string>

#include "tests/support/TempDir.h"

/// The fuzzing process's one directory: the tests' TempDir, made at the first call and removed
/// with everything in it when the process ends normally. Aborts when it cannot be made.
const TempDir& TempFolder();

/// Writes bytes to path, replacing the file; aborts when that fails.
void WriteFileBytes(const std::string& path, const std::string& bytes);
/// The bytes of path; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);
