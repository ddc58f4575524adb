/*
 * Renders widgets and reference drawings into RGB32 images, then measures or counts their pixels.
 * Draw and Measured go through the same drawing context class, so expected and measured text share
 * its font handling.
 */
#include "tests/support/Pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/TPainterDC.h"

// RGB32 pixels read back with alpha 0xFF, so they compare equal to qRgb values.
QImage Shown(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Painted(int w, int h, const std::function<void(TDC&)>& paint) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(kPaper);
  QPainter painter(&image);
  TPainterDC dc(painter);
  paint(dc);
  return image;
}

QImage Draw(const TextPicture& picture, const QWidget* fontOf) {
  QImage image(picture.w, picture.h, QImage::Format_RGB32);
  image.fill(kPaper);
  QPainter painter(&image);
  if (fontOf != nullptr) painter.setFont(fontOf->font());
  TPainterDC dc(painter);
  dc.SelectSolidBrush(picture.fill);
  // The outline takes the fill colour, so the block shows no border.
  dc.SelectPen(picture.fill, PenStyle::Solid);
  dc.Rectangle(picture.block);
  dc.SelectFont(picture.face, picture.cell, picture.weight);
  dc.SetBkMode(BkMode::Transparent);
  dc.SetTextColor(picture.textColour);
  dc.TextOut(picture.x, picture.y, picture.text, static_cast<int>(picture.text.size()));
  return image;
}

TSize Measured(const std::string& text, const std::string& face, int cell, int weight) {
  TSize size{};
  // One pixel is canvas enough, since text is only measured, not drawn.
  Painted(1, 1, [&](TDC& dc) {
    dc.SelectFont(face, cell, weight);
    size = dc.GetTextExtent(text, static_cast<int>(text.size()));
  });
  return size;
}

QRect InkBounds(const QImage& image, QRgb background) {
  // Uniting with a null rectangle gives the other one, so the first mark sets the bounds. Marks at
  // (2,3) and (5,4) give x 2, y 3, width 4, height 2.
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

int CountOf(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
  }
  return count;
}

std::string RowOf(const QImage& image, int y, int x0, int x1, QRgb colour) {
  std::string marks;
  for (int x = x0; x < x1; ++x) marks += image.pixel(x, y) == colour ? '#' : '.';
  return marks;
}

void PrintTo(const QImage& image, std::ostream* os) {
  *os << image.width() << "x" << image.height() << " image";
}
