#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

/// Makes own the interface a screen reader finds for own->object(), taking it over, in place of
/// the one Qt made for the object (Qt makes one as soon as a widget changes, before its control
/// is attached). For controls whose widget means something else than Qt's interface says.
void ReplaceAccessibleInterface(QAccessibleInterface* own);

/// The text interface of a control that shows one line a screen reader reads, as a reader
/// reviewing the screen reads it: ShownText only, no selection, no cursor, no geometry of its
/// characters. An interface hands it out for QAccessible::TextInterface.
class ReadOnlyAccessibleText : public QAccessibleTextInterface {
 public:
  /// What the control shows, as read.
  virtual QString ShownText() const = 0;

  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override;
};

/// A control as a screen reader finds it: its label (the widget's accessible name) as name,
/// and what it shows (ShownText) as value and as its read-only text.
class LabelledAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
 public:
  LabelledAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text kind) const override;
};
