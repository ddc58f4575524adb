/*
 * Turns dialog units into pixels from the measured size of one font. MapDialogRect scales each
 * edge separately through MulDiv, so rectangles that share an edge still share it after rounding.
 */
#include "platform/ui/DialogUnits.h"

#include <QFontMetrics>
#include <cstdint>

namespace {

// value * numerator / denominator rounded to the nearest integer, halves away from zero.
int MulDiv(int value, int numerator, int denominator) {
  const int64_t product = static_cast<int64_t>(value) * numerator;
  const int64_t half = denominator / 2;
  // Division truncates toward zero, so the half takes the product's sign: 3 * 6 / 4 becomes 20 / 4
  // = 5, and -3 gives -5.
  const int64_t rounded =
      product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

}  // namespace

QFont DialogFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setWeight(QFont::Normal);
  return font;
}

TSize DialogBaseUnits() {
  const QFontMetrics metrics(DialogFont());
  const int total = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // A total of 300 gives 11 + 1, halved to 6.
  return TSize{(total / 26 + 1) / 2, metrics.ascent() + metrics.descent()};
}

TRect MapDialogRect(const TRect& dialogUnits) {
  return MapDialogRect(dialogUnits, DialogBaseUnits());
}

TRect MapDialogRect(const TRect& dialogUnits, TSize base) {
  return TRect{MulDiv(dialogUnits.left, base.cx, 4), MulDiv(dialogUnits.top, base.cy, 8),
               MulDiv(dialogUnits.right, base.cx, 4), MulDiv(dialogUnits.bottom, base.cy, 8)};
}
