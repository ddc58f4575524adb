#include "platform/ui/LineListWidget.h"

#include <QKeyEvent>

LineListWidget::LineListWidget(QWidget* parent) : QListWidget(parent) {}

void LineListWidget::keyPressEvent(QKeyEvent* event) {
  // Qt moves the focus mark on from the line it marks (so Down reaches the second line), and
  // in a list of one line it has nowhere to go and selects nothing.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (!plain || count() == 0 || !selectedItems().isEmpty()) {
    QListWidget::keyPressEvent(event);
    return;
  }
  int row = -1;
  switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Home:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      row = currentRow() >= 0 ? currentRow() : 0;
      break;
    case Qt::Key_End:
      row = count() - 1;
      break;
    default:
      QListWidget::keyPressEvent(event);
      return;
  }
  setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  scrollToItem(item(row));
  event->accept();
}
