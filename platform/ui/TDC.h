#pragma once

#include <string_view>

#include "platform/ui/TColor.h"
#include "platform/ui/TRect.h"

/// Pen styles; every pen is one pixel wide.
enum class PenStyle { Solid, Dotted };

/// Whether text output fills the background behind the glyphs.
enum class BkMode { Transparent, Opaque };

/// A drawing context: the only way code above the window layer draws. Texts are the lab's
/// bytes (Windows-1252); a count n means the first n bytes, clamped to the text's length.
/// A new context has a white solid brush, a black solid pen, no font of its own (the dialog
/// font), black text and opaque background.
class TDC {
 public:
  virtual ~TDC() = default;

  /// Fill of the following Rectangle calls.
  virtual void SelectSolidBrush(TColor colour) = 0;
  /// No fill for the following Rectangle calls (outline only).
  virtual void SelectNullBrush() = 0;
  /// Outline of the following Rectangle calls: one pixel wide.
  virtual void SelectPen(TColor colour, PenStyle style) = 0;
  /// Fills r with the brush and outlines its edge pixels with the pen, like GDI's Rectangle:
  /// nothing is drawn outside left..right-1, top..bottom-1.
  virtual void Rectangle(const TRect& r) = 0;

  /// Selects a font by face, character cell height in pixels (ascent plus descent; 0 or less
  /// gives the dialog font's height) and weight (400 normal, 700 bold). "Arial" and
  /// "Courier New" are matched by their metric twins where they are not installed.
  virtual void SelectFont(std::string_view face, int cellHeight, int weight) = 0;
  /// Goes back to the font the context had before SelectFont.
  virtual void ReleaseFont() = 0;

  /// Width and cell height of the first n bytes of text in the selected font.
  virtual TSize GetTextExtent(std::string_view text, int n) = 0;
  /// Draws the first n bytes of text with the top left of its cell at (x, y).
  virtual void TextOut(int x, int y, std::string_view text, int n) = 0;
  /// Sets the text colour; returns the previous one.
  virtual TColor SetTextColor(TColor colour) = 0;
  /// Sets the background mode; returns the previous one.
  virtual BkMode SetBkMode(BkMode mode) = 0;
};
