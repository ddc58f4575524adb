#pragma once

#include <cstdint>
#include <string_view>

/// The number of bones a bones box's text gives: ReadNumber of at most its first 18 bytes
/// (0 when they do not start with a number; a NUL ends the text).
std::int32_t ReadBonesCount(std::string_view text);
