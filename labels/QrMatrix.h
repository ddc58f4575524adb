#pragma once

#include <optional>
#include <string_view>
#include <vector>

/// A QR code's modules, row by row, as libqrencode makes them: Size() x Size(), true for dark.
class QrMatrix {
 public:
  /// The code for data as 8-bit bytes (the label gives UTF-8), error correction level M, the
  /// smallest version that holds it. Nothing when the data do not fit in any QR code or the
  /// library fails.
  static std::optional<QrMatrix> Encode(std::string_view data);

  /// Modules per side (21 for version 1, four more per version).
  int Size() const { return size_; }
  /// Whether the module in row y, column x (both from 0 to Size() - 1) is dark.
  bool Dark(int x, int y) const { return dark_[static_cast<size_t>(y) * size_ + x]; }

 private:
  int size_ = 0;
  std::vector<bool> dark_;
};
