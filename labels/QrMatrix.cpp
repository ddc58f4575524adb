#include "labels/QrMatrix.h"

#include <qrencode.h>

#include <memory>

std::optional<QrMatrix> QrMatrix::Encode(std::string_view data) {
  // QRcode_encodeData takes the bytes as they are (no NUL ends them); 0 asks for the smallest
  // version that holds them.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(data.size()),
                        reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M),
      &QRcode_free);
  if (!code) return std::nullopt;
  QrMatrix matrix;
  matrix.size_ = code->width;
  matrix.dark_.resize(static_cast<size_t>(code->width) * code->width);
  // The low bit of each of libqrencode's module bytes is its colour.
  for (size_t i = 0; i < matrix.dark_.size(); ++i) matrix.dark_[i] = (code->data[i] & 1) != 0;
  return matrix;
}
