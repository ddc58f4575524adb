#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "refdata/NameWidth.h"

/// line with text written from column on, blanks filling any gap: lays out fixed columns.
inline std::string Place(std::string line, std::size_t column, std::string_view text) {
  if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
  line.replace(column, text.size(), text);
  return line;
}
