#pragma once

#include <string>
#include <string_view>

/// The lab's Windows-1252 bytes as UTF-8, decoded as the screen decodes them: every byte has a
/// character, the five bytes the code page leaves undefined becoming the control characters of
/// the same value. For the label's texts and its QR code, which leave the lab's bytes.
std::string Utf8FromLab(std::string_view bytes);
