/*
 * Draws through a TPainterDC onto small in-memory images and checks single pixels, or asks it how
 * large a text would be. The drawing tests start from Canvas, a sheet of one grey, and take
 * whatever differs from that grey as drawn. There the painter and the device context live in an
 * inner block, so that painting has ended before the image is read.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include "platform/ui/TPainterDC.h"

namespace {

// The alpha byte must be FF: an RGB32 image reports its pixels as opaque, so a paper with another
// alpha would compare as different everywhere.
constexpr QRgb Paper = 0xFF808080;

QImage Canvas(int w = 60, int h = 40) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Paper);
  return image;
}

QRgb Rgb(TColor c) { return qRgb(c.r, c.g, c.b); }

// Which pixels of a row are not the paper.
std::string Row(const QImage& image, int y, int from, int to) {
  std::string marks;
  for (int x = from; x < to; ++x) marks += image.pixel(x, y) == Paper ? '.' : '#';
  return marks;
}

TEST(TPainterDC, RectangleCoversExactlyItsPixelsLikeTheWindowSystem) {
  QImage image = Canvas();
  {
    QPainter painter(&image);
    TPainterDC dc(painter);
    dc.SelectSolidBrush({10, 20, 30});
    dc.SelectPen({200, 0, 0}, PenStyle::Solid);
    // Right and bottom are exclusive: columns 5 to 14 and rows 5 to 8 are covered, outline
    // included. Seen from column 3 to 16, that gives two dots, ten marks and two dots.
    dc.Rectangle({5, 5, 15, 9});  // 10 x 4 pixels
  }
  for (int y : {5, 8}) EXPECT_EQ(Row(image, y, 3, 17), "..##########..") << "row " << y;
  EXPECT_EQ(Row(image, 4, 3, 17), "..............");
  EXPECT_EQ(Row(image, 9, 3, 17), "..............");
  EXPECT_EQ(image.pixel(5, 5), Rgb({200, 0, 0}));  // the outline
  EXPECT_EQ(image.pixel(14, 8), Rgb({200, 0, 0}));
  EXPECT_EQ(image.pixel(7, 7), Rgb({10, 20, 30}));  // the fill
}

TEST(TPainterDC, DottedOutlineWithoutFillLeavesTheInsideAlone) {
  QImage image = Canvas();
  {
    QPainter painter(&image);
    TPainterDC dc(painter);
    dc.SelectNullBrush();
    dc.SelectPen({0, 0, 255}, PenStyle::Dotted);
    dc.Rectangle({2, 2, 22, 12});
  }
  const std::string top = Row(image, 2, 2, 22);
  EXPECT_NE(top.find('#'), std::string::npos);
  EXPECT_NE(top.find('.'), std::string::npos);  // dotted, not solid
  for (int y = 3; y < 11; ++y) EXPECT_EQ(Row(image, y, 3, 21), std::string(18, '.')) << "row " << y;
  EXPECT_EQ(Row(image, 12, 0, 30), std::string(30, '.'));
}

TEST(TPainterDC, EmptyRectanglesDrawNothing) {
  QImage image = Canvas();
  {
    QPainter painter(&image);
    TPainterDC dc(painter);
    dc.SelectSolidBrush({0, 0, 0});
    dc.Rectangle({10, 10, 10, 20});
    // Right and bottom lie before left and top here; such a rectangle is not turned round and
    // drawn.
    dc.Rectangle({10, 10, 5, 5});
  }
  EXPECT_EQ(image, Canvas());
}

TEST(TPainterDC, FontsAreMatchedByCellHeight) {
  QImage image = Canvas(10, 10);
  QPainter painter(&image);
  TPainterDC dc(painter);
  for (int cell : {7, 12, 15, 16, 33, 60}) {
    dc.SelectFont("Arial", cell, 700);
    EXPECT_EQ(dc.GetTextExtent("Xy", 2).cy, cell) << "Arial " << cell;
    // QFontInfo tells the font really matched, not the one asked for, so the test needs the
    // Liberation fonts on the machine.
    EXPECT_EQ(QFontInfo(painter.font()).family(), "Liberation Sans");
    EXPECT_TRUE(painter.font().bold());
    dc.SelectFont("Courier New", cell, 700);
    EXPECT_EQ(dc.GetTextExtent("Xy", 2).cy, cell) << "Courier New " << cell;
    EXPECT_EQ(QFontInfo(painter.font()).family(), "Liberation Mono");
  }
  dc.SelectFont("Courier New", 16, 700);
  EXPECT_EQ(dc.GetTextExtent("abcd", 4).cx, 2 * dc.GetTextExtent("ab", 2).cx);  // fixed pitch
  EXPECT_EQ(dc.GetTextExtent("abcd", 99).cx, dc.GetTextExtent("abcd", 4).cx);  // counts are clamped
  EXPECT_EQ(dc.GetTextExtent("abcd", -3).cx, 0);
  dc.SelectFont("Arial", 0, 400);  // no height: a usable font all the same
  EXPECT_GT(dc.GetTextExtent("W", 1).cy, 0);
}

TEST(TPainterDC, TextGoesBelowAndRightOfItsOriginInTheTextColour) {
  QImage image = Canvas(80, 40);
  TColor previous{1, 1, 1};
  BkMode previousMode = BkMode::Transparent;
  TSize extent;
  {
    QPainter painter(&image);
    TPainterDC dc(painter);
    dc.SelectFont("Arial", 20, 700);
    previous = dc.SetTextColor({255, 255, 0});
    previousMode = dc.SetBkMode(BkMode::Transparent);
    // The count is 2, so half of the text is measured and drawn; were it ignored, ink would pass
    // the right limit below.
    extent = dc.GetTextExtent("HHHH", 2);
    dc.TextOut(10, 12, "HHHH", 2);
  }
  EXPECT_EQ(previous, (TColor{0, 0, 0}));
  EXPECT_EQ(previousMode, BkMode::Opaque);
  int inColour = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == Paper) continue;
      EXPECT_GE(x, 10);
      EXPECT_LT(x, 10 + extent.cx);
      EXPECT_GE(y, 12);
      EXPECT_LT(y, 12 + extent.cy);
      // Smoothed edges mix text colour and paper, so only pixels of the full colour are counted.
      if (image.pixel(x, y) == qRgb(255, 255, 0)) ++inColour;
    }
  }
  EXPECT_GT(inColour, 20);
}

TEST(TPainterDC, OpaqueTextFillsItsCellFirst) {
  QImage image = Canvas(80, 40);
  TSize extent;
  {
    QPainter painter(&image);
    TPainterDC dc(painter);
    dc.SelectFont("Arial", 20, 400);
    extent = dc.GetTextExtent("ii", 2);
    dc.TextOut(5, 5, "ii", 2);
  }
  // No mode was set, so the default opaque one applies. The cell's top right pixel shows the white
  // background, and the next column is paper again.
  EXPECT_EQ(image.pixel(5 + extent.cx - 1, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(5 + extent.cx, 5), Paper);
}

}  // namespace
