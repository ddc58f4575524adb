#include "controls/TColourStatic.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "platform/ui/AccessibleInterface.h"
#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/LabText.h"
#include "platform/ui/TDC.h"

namespace {
constexpr size_t MaxText = 199;

// The widget property that holds the text a screen reader hears.
constexpr char SpokenText[] = "bonarixDisplayText";

// A display as a screen reader sees it: a static text with its label as name and what it shows
// as value, as description and as its read-only text (which a reader reviewing the screen says).
class DisplayAccessible : public LabelledAccessible {
 public:
  explicit DisplayAccessible(QWidget* widget)
      : LabelledAccessible(widget, QAccessible::StaticText) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Description) return ShownText();
    return LabelledAccessible::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State shown = QAccessibleWidget::state();
    // Disabled only so that it takes no input: what it shows is not greyed out.
    shown.disabled = false;
    shown.focusable = false;
    shown.readOnly = true;
    return shown;
  }

  QString ShownText() const override { return widget()->property(SpokenText).toString(); }
};

// What a reader says of a display's text: decoded, without the blanks that pad it.
QString Spoken(const std::string& text) { return FromLab(text).trimmed(); }

// Stores what a screen reader hears and tells it that the text changed.
void TellReader(QWidget& widget, const QString& spoken) {
  const QString before = widget.property(SpokenText).toString();
  widget.setProperty(SpokenText, spoken);
  QAccessibleTextUpdateEvent text(&widget, 0, before, spoken);
  QAccessible::updateAccessibility(&text);
  QAccessibleEvent description(&widget, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&description);
}

}  // namespace

TColourStatic::TColourStatic(TDialog* parent, int resourceId) : TButton(parent, resourceId) {}

bool TColourStatic::Attach(QWidget* widget) {
  if (!TButton::Attach(widget)) return false;
  widget->setProperty(SpokenText, Spoken(Text));
  ReplaceAccessibleInterface(new DisplayAccessible(widget));
  return true;
}

void TColourStatic::SetText(std::string_view text) {
  Text.assign(text.substr(0, MaxText));
  if (QWidget* widget = GetWidget()) TellReader(*widget, Spoken(Text));
  Repaint();
}

void TColourStatic::SetTextColour(uint8_t red, uint8_t green, uint8_t blue) {
  TextColour = TColor{red, green, blue};
}

void TColourStatic::SetBackColour(uint8_t red, uint8_t green, uint8_t blue) {
  BackColour = TColor{red, green, blue};
}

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
