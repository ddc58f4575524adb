#pragma once

/// A width and a height in pixels (or dialog units where a caller says so).
struct TSize {
  int cx = 0;
  int cy = 0;

  friend bool operator==(TSize a, TSize b) { return a.cx == b.cx && a.cy == b.cy; }
  friend bool operator!=(TSize a, TSize b) { return !(a == b); }
};

/// A rectangle whose right and bottom edges lie just outside it, as window rectangles do:
/// it covers the pixels left..right-1 and top..bottom-1.
struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  /// right - left.
  int Width() const { return right - left; }
  /// bottom - top.
  int Height() const { return bottom - top; }

  friend bool operator==(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend bool operator!=(const TRect& a, const TRect& b) { return !(a == b); }
};
