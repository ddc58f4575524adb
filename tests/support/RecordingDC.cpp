/*
 * Turns drawing calls into lines of text appended to Calls in call order, and draws nothing. The
 * selected cell height, text colour and background mode are kept between calls, because later
 * extents and return values depend on them.
 */
#include "tests/support/RecordingDC.h"

#include <algorithm>
#include <utility>

namespace {

std::string Rgb(TColor c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

size_t Clamp(std::string_view text, int n) {
  // Tested before the cast, which would turn -1 into a huge length and select the whole text.
  if (n <= 0) return 0;
  return std::min(text.size(), static_cast<size_t>(n));
}

}  // namespace

void RecordingDC::SelectSolidBrush(TColor colour) { Calls.push_back("brush " + Rgb(colour)); }

void RecordingDC::SelectNullBrush() { Calls.push_back("nullbrush"); }

void RecordingDC::SelectPen(TColor colour, PenStyle style) {
  Calls.push_back("pen " + Rgb(colour) + (style == PenStyle::Solid ? " solid" : " dotted"));
}

void RecordingDC::Rectangle(const TRect& r) {
  Calls.push_back("rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                  std::to_string(r.right) + "," + std::to_string(r.bottom));
}

void RecordingDC::SelectFont(std::string_view face, int cellHeight, int weight) {
  CellHeight = cellHeight;
  Calls.push_back("font " + std::string(face) + " " + std::to_string(cellHeight) + " " +
                  std::to_string(weight));
}

void RecordingDC::ReleaseFont() {
  CellHeight = 0;
  Calls.push_back("releasefont");
}

// Measuring is recorded too. With the default settings and no font, "abc" with n = 2 records
// "extent 2" and gives 20 by 16.
TSize RecordingDC::GetTextExtent(std::string_view text, int n) {
  const size_t count = Clamp(text, n);
  Calls.push_back("extent " + std::to_string(count));
  int width = 0;
  for (size_t i = 0; i < count; ++i) width += Width ? Width(text[i]) : CharWidth;
  return TSize{width, (CellHeight > 0 ? CellHeight : DefaultCellHeight) + ExtraCellHeight};
}

void RecordingDC::TextOut(int x, int y, std::string_view text, int n) {
  Calls.push_back("textout " + std::to_string(x) + "," + std::to_string(y) + " " +
                  std::string(text.substr(0, Clamp(text, n))));
}

TColor RecordingDC::SetTextColor(TColor colour) {
  Calls.push_back("textcolor " + Rgb(colour));
  // Hands back the colour it replaces, black at first, so a caller can restore it.
  return std::exchange(TextColour, colour);
}

BkMode RecordingDC::SetBkMode(BkMode mode) {
  Calls.push_back(mode == BkMode::Transparent ? "bkmode transparent" : "bkmode opaque");
  return std::exchange(Mode, mode);
}

std::vector<std::string> RecordingDC::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& call : Calls) {
    // Only the start of the line counts: "font" does not find "releasefont", while "text" finds
    // both "textout" and "textcolor".
    if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
  }
  return found;
}
