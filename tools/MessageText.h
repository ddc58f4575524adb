#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// text as the tools print it: each control byte (below 32, and DEL) shown as \x and two
/// upper-case hex digits (a line feed as \x0A, an escape as \x1B), so that no name or text
/// from a file can start a line of its own or steer the terminal; every other byte (printable
/// ASCII, the Windows-1252 letters) as it is.
std::string Printable(std::string_view text);

/// text between double quotes for a message, its control bytes shown as Printable shows them, a
/// text longer than limit characters cut there and followed by "...".
std::string Quoted(std::string_view text, std::size_t limit = 80);

/// n and the noun, in the plural unless n is 1 ("1 line", "3 lines", "2 entries").
std::string Counted(std::int64_t n, std::string_view noun);
