#include "platform/ui/AccessibleInterface.h"

void ReplaceAccessibleInterface(QAccessibleInterface* own) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(own->object())) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
  QAccessible::registerAccessibleInterface(own);
}

QString ReadOnlyAccessibleText::text(int startOffset, int endOffset) const {
  return ShownText().mid(startOffset, endOffset - startOffset);
}

int ReadOnlyAccessibleText::characterCount() const { return static_cast<int>(ShownText().size()); }

void ReadOnlyAccessibleText::selection(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = 0;
}

QString ReadOnlyAccessibleText::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}
