/*
 * Opens a combo box's list and puts it in its hover state with a synthetic mouse event, or closes
 * whatever popup is active.
 */
#include "tests/support/OpenList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

void RestPointerOnRow(QComboBox& box, int row) {
  box.showPopup();
  QAbstractItemView* list = box.view();
  const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
  // No button is held, so the list takes this as hovering, not choosing.
  QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &move);
  list->viewport()->grab();
}

void CloseListsAsFocusLeaves() {
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}
