/*
 * Reads the kernel's boot id once and keeps it only if it passes the form check.
 */
#include "platform/files/BootId.h"

#include <cctype>
#include <fstream>

bool IsBootId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (dash ? c != '-' : !std::isxdigit(c)) return false;
  }
  return true;
}

const std::string& ThisBootId() {
  static const std::string boot = [] {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string text;
    std::getline(in, text);
    // A failed open or read leaves text empty, which the length check turns down, so the result is
    // empty.
    return IsBootId(text) ? text : std::string();
  }();
  return boot;
}
