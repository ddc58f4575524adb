/*
 * Lets an attached control paint a push button: each paint event draws the optional frame, then
 * passes the control a drawing context whose origin is the client area's top left corner. Clicks,
 * focus and the pressed state stay with QPushButton.
 */
#include "platform/ui/OwnerDrawButton.h"

#include <QPainter>

#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/TControl.h"
#include "platform/ui/TPainterDC.h"

OwnerDrawButton::OwnerDrawButton(int ctlId, bool bordered, QWidget* parent)
    : QPushButton(parent), Bordered(bordered) {
  CtlId = ctlId;
  if (Bordered) setContentsMargins(1, 1, 1, 1);
}

void OwnerDrawButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (Bordered) {
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel pen draws a rectangle one pixel wider and taller than its size, so the size
    // shrinks by 1 to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  if (!Target) return;
  const QRect client = contentsRect();
  painter.translate(client.topLeft());
  painter.setClipRect(QRect(QPoint(0, 0), client.size()));
  TPainterDC dc(painter);
  const DrawItemStruct info{CtlId,
                            0,
                            DrawAction::DrawEntire,
                            DrawItemState{isDown(), !isEnabled(), hasFocus()},
                            TRect{0, 0, client.width(), client.height()},
                            dc};
  Target->EvDrawItem(CtlId, info);
}
