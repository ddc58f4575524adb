#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>

#include "platform/ui/TDC.h"

class QPainter;

/// A TDC that paints through a QPainter (a widget's paint event, or an image in tests).
/// The painter must outlive the context; its state is restored when the context goes.
class TPainterDC : public TDC {
 public:
  explicit TPainterDC(QPainter& painter);
  ~TPainterDC() override;
  TPainterDC(const TPainterDC&) = delete;
  TPainterDC& operator=(const TPainterDC&) = delete;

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

 private:
  QPainter& Painter;
  QBrush Brush;
  QPen Pen;
  QFont BaseFont;
  TColor TextColour{0, 0, 0};
  BkMode Mode = BkMode::Opaque;
};
