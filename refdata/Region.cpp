#include <cstring>

#include "refdata/Item.h"

std::int32_t Region::Parse(std::string_view text, std::int32_t nameWidth) {
  const std::int32_t length = Item::Parse(text, nameWidth);
  // The code comes from the text as given, not from the stored line, whose tabs are expanded:
  // it must name the same [Regions] key.
  std::int32_t size = 0;
  while (size < kRegionCodeSize && static_cast<std::size_t>(size) < text.size() &&
         text[size] != '=')
    ++size;
  SetCode(text.data(), size);
  return length;
}

std::string_view Region::NameView() const {
  const char* line = Line();
  const char* equals = std::strchr(line, '=');
  const char* comma = std::strchr(line, ',');
  if (equals == nullptr || comma == nullptr) return View(0, NameWidth());
  // A ',' before the '=' gives a negative count, hence the empty name.
  return View(equals - line + 1, comma - equals - 1);
}

const char* Region::Directory() const {
  const char* comma = std::strchr(Line(), ',');
  return comma == nullptr ? "" : comma + 1;
}
