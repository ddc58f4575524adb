#pragma once

#include <string>
#include <string_view>
#include <vector>

/// A small owning list of texts, in the order they were added.
class StringList {
 public:
  /// Appends a copy of text; the list itself, so that calls can be chained.
  StringList& Add(std::string_view text);
  /// The text at position index (a negative index counts as 0); empty when the list is
  /// shorter. Valid until the next Add.
  std::string_view Get(int index) const;

 private:
  std::vector<std::string> texts_;
};
