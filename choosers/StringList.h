#pragma once

#include <memory>
#include <string>
#include <string_view>

/// A small owning list of texts, in the order they were added.
class StringList {
public:
  /// One text of the list.
  struct StringNode {
    std::string Text;                  ///< an owned copy
    std::unique_ptr<StringNode> Next;  ///< the following node; none for the last
  };

  StringList() = default;
  ~StringList();
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;

  /// Appends a copy of text; the list itself, so that calls can be chained.
  StringList& Add(std::string_view text);
  /// The text reached by stepping index times from the first (a negative index counts as 0);
  /// empty when the list is shorter. Valid while the list lives.
  std::string_view Get(int index) const;

private:
  std::unique_ptr<StringNode> Head;
  StringNode* Tail = nullptr;
};
