/*
 * Replaces the accessible interface Qt made for a control and answers a screen reader's text
 * queries. Text, length and attribute range are computed from ShownText on each call, so they
 * follow what the control shows.
 */
#include "platform/ui/AccessibleInterface.h"

#include <QWidget>

void ReplaceAccessibleInterface(QAccessibleInterface* own) {
  // The old interface is deleted before own is registered, so Qt's cache holds one entry for the
  // object.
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

void* LabelledAccessible::interface_cast(QAccessible::InterfaceType type) {
  // The cast selects the text base's subobject, since a caller holding a void* can no longer
  // adjust the address.
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString LabelledAccessible::text(QAccessible::Text kind) const {
  switch (kind) {
    case QAccessible::Name:
      return widget()->accessibleName();
    case QAccessible::Value:
      return ShownText();
    default:
      return QAccessibleWidget::text(kind);
  }
}
