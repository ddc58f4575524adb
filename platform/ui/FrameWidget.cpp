#include "platform/ui/FrameWidget.h"

#include <QCloseEvent>

#include "platform/ui/TWindow.h"

FrameWidget::FrameWidget(TWindow& owner)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      Owner(&owner) {}

void FrameWidget::closeEvent(QCloseEvent* event) {
  // The window goes only through the close query; Destroy removes it when that agrees.
  event->ignore();
  if (Owner) Owner->CloseWindow(0);
}
