#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "refdata/NameWidth.h"

/// Sets the name width for one test and puts back the one before.
class ScopedNameWidth {
public:
  explicit ScopedNameWidth(std::int32_t width) : saved_(NameWidth()) { SetNameWidth(width); }
  ~ScopedNameWidth() { SetNameWidth(saved_); }
  ScopedNameWidth(const ScopedNameWidth&) = delete;
  ScopedNameWidth& operator=(const ScopedNameWidth&) = delete;

private:
  std::int32_t saved_;
};

/// line with text written from column on, blanks filling any gap: lays out fixed columns.
inline std::string Place(std::string line, std::size_t column, std::string_view text) {
  if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
  line.replace(column, text.size(), text);
  return line;
}
