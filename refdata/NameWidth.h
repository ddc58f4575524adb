#pragma once

#include <cstdint>

/// The width of the name column of the reference files, shared by every record class. 40 until
/// set. Any value is safe: 0 or a negative width gives empty names, a huge one names cut at the
/// line's end; columns derived from it are computed without overflow.
std::int32_t NameWidth();

/// Sets the process-wide name width (the form does it once, from the profile).
void SetNameWidth(std::int32_t width);
