/*
 * Small helpers that word messages: one makes text printable between quotes, the other puts a
 * count before its noun.
 */
#include "tools/MessageText.h"

std::string Quoted(std::string_view text, std::size_t limit) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    // Unsigned, so bytes above 127 are not taken for negative control values and pass through
    // unchanged; byte 27 becomes \x1B.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 32 || byte == 127) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += text[i];
    }
  }
  quoted += '"';
  if (text.size() > limit) quoted += "...";
  return quoted;
}

std::string Counted(std::int64_t n, std::string_view noun) {
  std::string text = std::to_string(n) + " ";
  if (n == 1) return text.append(noun);
  if (!noun.empty() && noun.back() == 'y') return text.append(noun.substr(0, noun.size() - 1)).append("ies");
  return text.append(noun).append("s");
}
