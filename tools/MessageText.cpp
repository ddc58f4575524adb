/*
 * Words and escapes text for the tools' messages. Printable and Quoted share AppendPrintable, so
 * both show control bytes alike.
 */
#include "tools/MessageText.h"

namespace {

// Takes an unsigned byte: as a signed char, a letter above 127 would be negative and count as
// below 32.
bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

void AppendPrintable(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsControl(byte)) {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  AppendPrintable(printable, text);
  return printable;
}

std::string Quoted(std::string_view text, std::size_t limit) {
  std::string quoted = "\"";
  // The limit counts bytes before escaping, so a control byte counts as one though it prints as
  // four characters.
  AppendPrintable(quoted, text.substr(0, limit));
  quoted += '"';
  if (text.size() > limit) quoted += "...";
  return quoted;
}

std::string Counted(std::int64_t n, std::string_view noun) {
  std::string text = std::to_string(n) + " ";
  if (n == 1) return text.append(noun);
  if (!noun.empty() && noun.back() == 'y')
    return text.append(noun.substr(0, noun.size() - 1)).append("ies");
  return text.append(noun).append("s");
}
