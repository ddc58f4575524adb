/*
 * Checks the conversion from dialog units to pixels and the font it rests on: a horizontal unit is
 * a quarter of the base width, a vertical one an eighth of the base height. The mapping cases pass
 * their own base units, so they hold whatever font is installed, while the other two tests need
 * the real font.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "platform/ui/DialogUnits.h"

namespace {

struct Mapping {
  TRect DialogUnits;
  TSize Base;
  TRect Pixels;
};

TEST(DialogUnits, MapsWithTheBaseUnitsRoundingHalvesAwayFromZero) {
  const std::vector<Mapping> cases = {
      {{0, 0, 4, 8}, {6, 13}, {0, 0, 6, 13}},
      {{5, 36, 35, 44}, {6, 13}, {8, 59, 53, 72}},  // 7.5 -> 8, 58.5 -> 59, 52.5 -> 53, 71.5 -> 72
      {{305, 198, 305, 198}, {6, 12}, {458, 297, 458, 297}},  // 457.5 -> 458
      {{1, 1, 2, 2}, {7, 12}, {2, 2, 4, 3}},      // 1.75 -> 2, 1.5 -> 2, 3.5 -> 4, 3 -> 3
      {{-5, -3, 0, 0}, {6, 12}, {-8, -5, 0, 0}},  // -7.5 -> -8, -4.5 -> -5
  };
  for (const Mapping& c : cases) {
    EXPECT_EQ(MapDialogRect(c.DialogUnits, c.Base), c.Pixels)
        << c.DialogUnits.left << "," << c.DialogUnits.top << " base " << c.Base.cx << "x"
        << c.Base.cy;
  }
}

TEST(DialogUnits, TheDialogFontIsLiberationSansAtElevenPixels) {
  const QFont font = DialogFont();
  // QFontInfo reports the font actually matched, so a substituted font fails here even though the
  // request was right.
  EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");
  EXPECT_EQ(font.pixelSize(), 11);
}

TEST(DialogUnits, BaseUnitsComeFromTheLettersAndTheCellOfTheFont) {
  const QFontMetrics metrics(DialogFont());
  int letters = 0;
  for (char c = 'A'; c <= 'Z'; ++c) letters += metrics.horizontalAdvance(QChar(c));
  for (char c = 'a'; c <= 'z'; ++c) letters += metrics.horizontalAdvance(QChar(c));
  const TSize base = DialogBaseUnits();
  // The average over 52 letters, within the rounding of the window system's formula.
  EXPECT_NEAR(base.cx, letters / 52.0, 0.5 + 1e-9);
  EXPECT_EQ(base.cy, metrics.ascent() + metrics.descent());
}

}  // namespace
