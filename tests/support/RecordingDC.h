#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/TDC.h"

/// A drawing context that records every call as one line of text, for tests that check what
/// was drawn exactly. Text extents are made up: a byte is Width(byte) pixels wide (CharWidth
/// when Width is not set) and the cell is the selected font's cell height (DefaultCellHeight
/// with no font) plus ExtraCellHeight.
///
/// The lines: "brush r,g,b", "nullbrush", "pen r,g,b solid|dotted", "rect l,t,r,b",
/// "font FACE h weight", "releasefont", "extent n", "textout x,y TEXT", "textcolor r,g,b",
/// "bkmode transparent|opaque".
class RecordingDC : public TDC {
public:
  int CharWidth = 10;
  std::function<int(char)> Width;
  int DefaultCellHeight = 16;
  int ExtraCellHeight = 0;
  std::vector<std::string> Calls;

  void SelectSolidBrush(TColor colour) override;
  void SelectNullBrush() override;
  void SelectPen(TColor colour, PenStyle style) override;
  void Rectangle(const TRect& r) override;
  void SelectFont(std::string_view face, int cellHeight, int weight) override;
  void ReleaseFont() override;
  TSize GetTextExtent(std::string_view text, int n) override;
  void TextOut(int x, int y, std::string_view text, int n) override;
  TColor SetTextColor(TColor colour) override;
  BkMode SetBkMode(BkMode mode) override;

  /// The calls whose line starts with prefix.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

private:
  int CellHeight = 0;
  TColor TextColour{0, 0, 0};
  BkMode Mode = BkMode::Opaque;
};
