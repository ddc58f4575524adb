#pragma once

#include <cstdint>

/// The width of the name column of the reference files when the profile gives none (its
/// "NameWidth"). The width is passed to every record as it is read; any value is safe: 0 or a
/// negative width gives empty names, a huge one names cut at the line's end; columns derived
/// from it are computed without overflow.
inline constexpr std::int32_t kDefaultNameWidth = 40;
