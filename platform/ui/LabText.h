#pragma once

#include <QString>
#include <string>
#include <string_view>

/// The lab's texts are Windows-1252 bytes; these two are the only conversions to and from what
/// a widget shows.

/// Decodes Windows-1252 bytes. Every byte value has a character (the five bytes the code page
/// leaves undefined become the control characters of the same value), so ToLab(FromLab(b)) == b
/// for any bytes b, NUL bytes included.
QString FromLab(std::string_view bytes);

/// Encodes a text as Windows-1252 bytes, one byte per character (a character outside the code
/// page, a surrogate pair included, becomes one '?').
std::string ToLab(const QString& text);
