#pragma once

#include <cstddef>
#include <cstdint>

// Where a block of a file holds control characters (bytes below 32: the line feed, the carriage
// return, Ctrl-Z, NUL, the tab), marked once in one pass so that the line reader finds each
// line's end with a bit search instead of a scan of its bytes.

/// The words MarkControlBits fills for size bytes.
inline std::size_t ControlBitWords(std::size_t size) { return size / 64 + 2; }

/// Sets bits[i] bit j when bytes[64 i + j] is below 32, for the size bytes; sets the bit of the
/// byte just past them, so that a search for the next control character needs no other bound,
/// and clears the word after that one, which a search may look at. bits holds
/// ControlBitWords(size) words. 32 bytes a step where the processor has AVX2.
void MarkControlBits(const char* bytes, std::size_t size, std::uint64_t* bits);

/// The same, without AVX2 (16 bytes a step on any x86-64, else byte by byte): what
/// MarkControlBits does on a processor without it.
void MarkControlBitsBaseline(const char* bytes, std::size_t size, std::uint64_t* bits);
