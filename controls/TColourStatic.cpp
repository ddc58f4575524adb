/*
 * Paints a fitted, centred line of text from the stored text and colours. SetText repaints at once
 * but the colour setters do not, so colours set before the text show together with it.
 */
#include "controls/TColourStatic.h"

#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/TDC.h"

namespace {
constexpr size_t MaxText = 199;
}  // namespace

TColourStatic::TColourStatic(TDialog* parent, int resourceId) : TButton(parent, resourceId) {}

void TColourStatic::SetText(std::string_view text) {
  Text.assign(text.substr(0, MaxText));
  Repaint();
}

void TColourStatic::SetTextColour(uint8_t red, uint8_t green, uint8_t blue) { TextColour = TColor{red, green, blue}; }

void TColourStatic::SetBackColour(uint8_t red, uint8_t green, uint8_t blue) { BackColour = TColor{red, green, blue}; }

void TColourStatic::PaintContents(TDC& dc) {
  if (!IsWindow()) return;
  const TRect client = GetClientRect();
  const int w = client.Width();
  const int h = client.Height();
  if (w <= 0) return;
  dc.SelectSolidBrush(BackColour);
  dc.SelectPen(BackColour, PenStyle::Solid);
  dc.Rectangle(client);
  // Multiplying first keeps the fraction: a height of 30 gives 90 / 4 = 22, while 3 / 4 alone
  // would be 0.
  dc.SelectFont("Arial", (3 * h) / 4, 700);
  dc.SetBkMode(BkMode::Transparent);
  int n = static_cast<int>(Text.size());
  TSize extent = dc.GetTextExtent(Text, n);
  if (extent.cx > w) {
    // Estimate from the proportion, then drop characters from the end while still too wide.
    n = static_cast<int>(static_cast<double>(w) / extent.cx * n);
    extent = dc.GetTextExtent(Text, n);
    // With 20 characters measuring 200 in a width of 100, the estimate is 10. Wide letters at the
    // front can still exceed 100, so the text is measured again after each character dropped.
    while (extent.cx > w && n > 0) {
      --n;
      extent = dc.GetTextExtent(Text, n);
    }
  }
  const int x = w - extent.cx < 0 ? 0 : (w - extent.cx) / 2;
  // Text taller than the control starts at the top edge instead of above it.
  const int y = h - extent.cy < 0 ? 0 : (h - extent.cy) / 2;
  const TColor previous = dc.SetTextColor(TextColour);
  dc.TextOut(x, y, Text, n);
  dc.SetTextColor(previous);
  dc.ReleaseFont();
}

void TColourStatic::EvDrawItem(int ctrlId, const DrawItemStruct& info) {
  TButton::EvDrawItem(ctrlId, info);
  // The request's context is the one that paints this control's own window.
  PaintContents(info.DC);
}
