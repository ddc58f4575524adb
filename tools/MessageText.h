#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// text between double quotes for a message: control bytes (and DEL) shown as \xNN, a text
/// longer than limit characters cut there and followed by "...".
std::string Quoted(std::string_view text, std::size_t limit = 80);

/// n and the noun, in the plural unless n is 1 ("1 line", "3 lines", "2 entries").
std::string Counted(std::int64_t n, std::string_view noun);
