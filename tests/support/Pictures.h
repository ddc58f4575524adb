#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <functional>
#include <ostream>
#include <string>

#include "platform/ui/TColor.h"
#include "platform/ui/TRect.h"

class QWidget;
class TDC;

// What a control puts on the screen, for tests that judge the pixels rather than the calls that
// made them: a drawing that changes no pixel never fails them.

/// The colour of a canvas before anything is drawn on it: a grey no control uses.
inline constexpr QRgb kPaper = 0xFF808080;

/// c as a pixel.
inline QRgb Pixel(TColor c) { return qRgb(c.r, c.g, c.b); }

/// What widget shows, rendered offscreen (QWidget::grab), as RGB32.
QImage Shown(QWidget& widget);

/// A w x h canvas of kPaper with paint done on it through the drawing context the widgets use.
QImage Painted(int w, int h, const std::function<void(TDC&)>& paint);

/// The picture a control's contract describes: a block of fill over block, then text (whole)
/// in the font face/cell/weight with its cell's top left at (x, y) in textColour, on a canvas of
/// kPaper.
struct TextPicture {
  int w = 0;
  int h = 0;
  TRect block;
  TColor fill;
  std::string text;
  std::string face;
  int cell = 0;
  int weight = 700;
  TColor textColour;
  int x = 0;
  int y = 0;
};
/// picture drawn; the canvas's painter starts with fontOf's font when one is given (the font a
/// cell of 0 falls back on).
QImage Draw(const TextPicture& picture, const QWidget* fontOf = nullptr);

/// Width and cell height of text in a font, as the drawing context measures it.
TSize Measured(const std::string& text, const std::string& face, int cell, int weight);

/// The smallest rectangle holding every pixel of image that is not background; null when none.
QRect InkBounds(const QImage& image, QRgb background);
/// How many pixels of image are colour.
int CountOf(const QImage& image, QRgb colour);
/// The pixels of row y from x0 to x1 (exclusive): '#' where colour, '.' elsewhere.
std::string RowOf(const QImage& image, int y, int x0, int x1, QRgb colour);

/// How GoogleTest names an image in a failure: its size, not its bytes.
void PrintTo(const QImage& image, std::ostream* os);
