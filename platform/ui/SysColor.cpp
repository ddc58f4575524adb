/*
 * Answers a system colour request from the application's Qt palette, reduced to three bytes. The
 * palette is read on each call, so a changed palette shows at the next request.
 */
#include "platform/ui/SysColor.h"

#include <QApplication>
#include <QPalette>

TColor GetSysColor(SysColor which) {
  const QPalette palette = QApplication::palette();
  QColor colour;
  switch (which) {
    case SysColor::Highlight:
      // The Active group is named so that the answer does not depend on which window is active.
      colour = palette.color(QPalette::Active, QPalette::Highlight);
      break;
    case SysColor::HighlightText:
      colour = palette.color(QPalette::Active, QPalette::HighlightedText);
      break;
    // The window system's "window" is the background of lists and edit boxes: Qt's base.
    case SysColor::Window:
      colour = palette.color(QPalette::Active, QPalette::Base);
      break;
    case SysColor::WindowText:
      colour = palette.color(QPalette::Active, QPalette::Text);
      break;
  }
  return TColor{static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                static_cast<uint8_t>(colour.blue())};
}
