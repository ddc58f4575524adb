#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/TButton.h"
#include "platform/ui/TColor.h"
#include "settings/Settings.h"

class TDC;

/// A one-line display that paints itself: a block of its background colour with its text in
/// bold, scaled to three quarters of its height, cut to fit and centred. It sits on an
/// owner-drawn, disabled button of the dialog template.
class TColourStatic : public TButton {
 public:
  /// The display on the template's control resourceId of parent.
  TColourStatic(TDialog* parent, int resourceId);

  /// Takes the owner-drawn button as the display's window. A screen reader finds it as a
  /// static text named by its label (see TDialog::NameLabelledControl) whose value is the text
  /// shown, without the blanks that pad it; never as a button.
  bool Attach(QWidget* widget) override;

  /// Stores the first 199 bytes of text and, when the window exists, repaints at once (and
  /// tells a screen reader of the new value).
  void SetText(std::string_view text);
  /// The stored text.
  const std::string& GetText() const { return Text; }
  /// Stores the text colour; it shows at the next drawing.
  void SetTextColour(uint8_t red, uint8_t green, uint8_t blue);
  /// Stores the background colour (also the one-pixel frame's); it shows at the next drawing.
  void SetBackColour(uint8_t red, uint8_t green, uint8_t blue);

  /// Draws the whole display into dc; nothing without a window or with no width.
  void PaintContents(TDC& dc);
  /// Every draw request repaints the whole display; its state and action change nothing.
  void EvDrawItem(int ctrlId, const DrawItemStruct& info) override;

 private:
  // The colours a display has before its owner sets them: the program's default colours.
  TColor TextColour{kDefaultTextColour.Red, kDefaultTextColour.Green, kDefaultTextColour.Blue};
  TColor BackColour{kDefaultBackColour.Red, kDefaultBackColour.Green, kDefaultBackColour.Blue};
  std::string Text;
};
