#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The lab's texts are Windows-1252 bytes. Every byte value has a character here: the five bytes
/// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the
/// same value, so that decoding and encoding again gives back any bytes, NUL included.

/// The character (a UTF-16 code unit, always a whole character) of one byte.
char16_t DecodeCp1252(unsigned char byte);

/// The byte of a character; nothing for a character outside the code page.
std::optional<unsigned char> EncodeCp1252(char32_t character);

/// Appends bytes to out as UTF-8, each byte decoded as above (ASCII runs copied as they are).
void AppendUtf8FromCp1252(std::string_view bytes, std::string& out);
