/*
 * Stores copied texts and hands out views of them by position.
 */
#include "choosers/StringList.h"

StringList& StringList::Add(std::string_view text) {
  texts_.emplace_back(text);
  return *this;
}

std::string_view StringList::Get(int index) const {
  // Clamping before the cast keeps -1 from turning into a huge unsigned position.
  const size_t at = index < 0 ? 0 : static_cast<size_t>(index);
  return at < texts_.size() ? std::string_view(texts_[at]) : std::string_view();
}
