#include "choosers/StringList.h"

StringList::~StringList() {
  // Freed one node at a time from the head: a long list must not recurse through destructors.
  while (Head) Head = std::move(Head->Next);
}

StringList& StringList::Add(std::string_view text) {
  auto node = std::make_unique<StringNode>();
  node->Text.assign(text);
  StringNode* added = node.get();
  if (Head) {
    Tail->Next = std::move(node);
  } else {
    Head = std::move(node);
  }
  Tail = added;
  return *this;
}

std::string_view StringList::Get(int index) const {
  const StringNode* node = Head.get();
  for (int step = 0; step < index && node; ++step) node = node->Next.get();
  return node ? std::string_view(node->Text) : std::string_view();
}
