/*
 * Draws rectangles and text on a QPainter from separately selected drawing attributes. The brush,
 * pen, text colour and background mode are kept in the object and handed to the painter only when
 * something is drawn, while a selected font goes to the painter at once, so that measuring and
 * drawing share it. The constructor saves the painter's state and the destructor restores it, so
 * any save made on the same painter in between must be undone before the context goes.
 */
#include "platform/ui/TPainterDC.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/LabText.h"

namespace {

QColor ToQColor(TColor c) { return QColor(c.r, c.g, c.b); }

// The faces the program asks for, and their metric twins from fonts-liberation.
QFont FontForFace(std::string_view face) {
  if (face == "Arial") {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    return font;
  }
  if (face == "Courier New") {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    return font;
  }
  return QFont(FromLab(face));
}

int CellHeightAt(QFont font, int pixelSize) {
  font.setPixelSize(pixelSize);
  const QFontMetrics metrics(font);
  return metrics.ascent() + metrics.descent();
}

// The largest pixel size whose cell (ascent plus descent) is not taller than cellHeight.
int PixelSizeForCell(const QFont& font, int cellHeight) {
  // The first guess scales by proportion, then the loops correct it for rounding. If the wanted
  // cell is 16 and the font at 16 pixels has a cell of 18, the guess is 16 * 16 / 18, or 14; it
  // then shrinks while too tall and grows while the next size still fits. The inner max keeps the
  // division from zero. Needs a positive cellHeight, and never answers below 1.
  const int cellAtSame = std::max(1, CellHeightAt(font, cellHeight));
  int size =
      std::max(1, static_cast<int>(std::lround(double(cellHeight) * cellHeight / cellAtSame)));
  while (size > 1 && CellHeightAt(font, size) > cellHeight) --size;
  while (CellHeightAt(font, size + 1) <= cellHeight) ++size;
  return size;
}

QString Prefix(std::string_view text, int n) {
  // The cut is made in bytes before conversion, so n counts bytes of the caller's text. A negative
  // n gives nothing, and one past the end gives the whole text.
  const size_t count = n <= 0 ? 0 : std::min(text.size(), static_cast<size_t>(n));
  return FromLab(text.substr(0, count));
}

}  // namespace

TPainterDC::TPainterDC(QPainter& painter)
    : Painter(painter), Brush(Qt::white), Pen(Qt::black), BaseFont(painter.font()) {
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  // A cosmetic pen stays one device pixel wide even if the painter is scaled.
  Pen.setCosmetic(true);
  Pen.setWidth(1);
}

TPainterDC::~TPainterDC() { Painter.restore(); }

void TPainterDC::SelectSolidBrush(TColor colour) { Brush = QBrush(ToQColor(colour)); }

void TPainterDC::SelectNullBrush() { Brush = QBrush(Qt::NoBrush); }

void TPainterDC::SelectPen(TColor colour, PenStyle style) {
  Pen = QPen(ToQColor(colour));
  Pen.setCosmetic(true);
  Pen.setWidth(1);
  if (style == PenStyle::Dotted) Pen.setDashPattern({1.0, 1.0});
}

void TPainterDC::Rectangle(const TRect& r) {
  const int w = r.Width();
  const int h = r.Height();
  if (w <= 0 || h <= 0) return;
  // The fill covers the full w by h, border included, so the outline must be drawn after it.
  if (Brush.style() != Qt::NoBrush) Painter.fillRect(QRect(r.left, r.top, w, h), Brush);
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(Pen);
  // Both ends of drawLine are painted, hence the - 1: left 5, right 9 and a height of 1 paint
  // pixels 5 to 8.
  if (w == 1 || h == 1) {
    Painter.drawLine(r.left, r.top, r.right - 1, r.bottom - 1);
    return;
  }
  // A one-pixel outline of QRect(x, y, w - 1, h - 1) covers exactly w by h pixels.
  Painter.drawRect(QRect(r.left, r.top, w - 1, h - 1));
}

void TPainterDC::SelectFont(std::string_view face, int cellHeight, int weight) {
  QFont font = FontForFace(face);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  if (cellHeight > 0) {
    font.setPixelSize(PixelSizeForCell(font, cellHeight));
  } else {
    // QFont gives a pixel size of -1 when its size was set in points; 11 then stands in.
    font.setPixelSize(BaseFont.pixelSize() > 0 ? BaseFont.pixelSize() : 11);
  }
  Painter.setFont(font);
}

void TPainterDC::ReleaseFont() { Painter.setFont(BaseFont); }

TSize TPainterDC::GetTextExtent(std::string_view text, int n) {
  const QFontMetrics metrics = Painter.fontMetrics();
  return TSize{metrics.horizontalAdvance(Prefix(text, n)), metrics.ascent() + metrics.descent()};
}

void TPainterDC::TextOut(int x, int y, std::string_view text, int n) {
  const QString shown = Prefix(text, n);
  const QFontMetrics metrics = Painter.fontMetrics();
  if (Mode == BkMode::Opaque) {
    Painter.fillRect(
        QRect(x, y, metrics.horizontalAdvance(shown), metrics.ascent() + metrics.descent()),
        Qt::white);
  }
  Painter.setPen(ToQColor(TextColour));
  // Qt places text by its baseline, so adding the ascent makes y the top of the cell.
  Painter.drawText(QPoint(x, y + metrics.ascent()), shown);
}

TColor TPainterDC::SetTextColor(TColor colour) { return std::exchange(TextColour, colour); }

BkMode TPainterDC::SetBkMode(BkMode mode) { return std::exchange(Mode, mode); }
