#include "labels/LabelDrawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QString>
#include <algorithm>

namespace {

constexpr double kMarginMm = 1.5;
// Blank modules around the code, inside its square: with the label's margin, the quiet zone a
// scanner needs.
constexpr int kQuietModules = 2;
// The bag number's share of the text column's height; the other lines share the rest.
constexpr double kBagNumberShare = 0.32;
constexpr const char* kFontFamily = "Liberation Sans";
// On a large label the code and the texts stop growing, so the texts get the room: a code of
// this side and letters of this height read at arm's length.
constexpr double kLargestQrMm = 30;
constexpr double kLargestBagNumberMm = 12;
constexpr double kLargestLineMm = 4;

double Pixels(const QPainter& painter, double mm) {
  return mm * painter.device()->logicalDpiX() / 25.4;
}

QFont LabelFont(double pixelSize, bool bold) {
  QFont font(kFontFamily);
  font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
  font.setBold(bold);
  return font;
}

void DrawQr(QPainter& painter, const QRectF& square, const QrMatrix& qr) {
  const double module = square.width() / (qr.Size() + 2 * kQuietModules);
  const QPointF origin = square.topLeft() + QPointF(module, module) * kQuietModules;
  // Each run of dark modules in a row as one rectangle, so no seam shows between them.
  for (int y = 0; y < qr.Size(); ++y) {
    for (int x = 0; x < qr.Size();) {
      if (!qr.Dark(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < qr.Size() && qr.Dark(x, y)) ++x;
      painter.fillRect(QRectF(origin.x() + start * module, origin.y() + y * module,
                              (x - start) * module, module * 1.02),
                       Qt::black);
    }
  }
}

// The bag number: as large as its share of the column allows, smaller until it fits the width.
double DrawBagNumber(QPainter& painter, const QRectF& column, const QString& number) {
  double size = std::min(column.height() * kBagNumberShare, Pixels(painter, kLargestBagNumberMm));
  QFont font = LabelFont(size, true);
  const auto width = [&] {
    return QFontMetricsF(font, painter.device()).horizontalAdvance(number);
  };
  while (size > 1 && width() > column.width()) {
    size *= 0.9;
    font = LabelFont(size, true);
  }
  painter.setFont(font);
  const QFontMetricsF metrics(font, painter.device());
  painter.drawText(QPointF(column.left(), column.top() + metrics.ascent()), number);
  return metrics.height();
}

void DrawLines(QPainter& painter, const QRectF& area, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const double rowHeight = area.height() / static_cast<double>(lines.size());
  const QFont font = LabelFont(std::min(rowHeight / 1.2, Pixels(painter, kLargestLineMm)), false);
  painter.setFont(font);
  const QFontMetricsF metrics(font, painter.device());
  double baseline = area.top() + metrics.ascent();
  for (const std::string& line : lines) {
    const QString text =
        metrics.elidedText(QString::fromUtf8(line.data(), static_cast<int>(line.size())),
                           Qt::ElideRight, area.width());
    painter.drawText(QPointF(area.left(), baseline), text);
    baseline += rowHeight;
  }
}

}  // namespace

void DrawLabel(QPainter& painter, const QRectF& page, const BagLabel& label, const QrMatrix& qr) {
  const double margin = Pixels(painter, kMarginMm);
  const double largestQr = Pixels(painter, kLargestQrMm);
  painter.fillRect(page, Qt::white);
  painter.setPen(Qt::black);
  const QRectF inner = page.adjusted(margin, margin, -margin, -margin);
  QRectF square, column;
  if (page.width() >= page.height()) {
    const double side = std::min({inner.height(), inner.width() / 2, largestQr});
    square = QRectF(inner.right() - side, inner.top(), side, side);
    column = QRectF(inner.left(), inner.top(), inner.width() - side - margin, inner.height());
  } else {
    const double side = std::min({inner.width(), inner.height() / 2, largestQr});
    square = QRectF(inner.left() + (inner.width() - side) / 2, inner.top(), side, side);
    column = QRectF(inner.left(), square.bottom() + margin, inner.width(),
                    inner.bottom() - square.bottom() - margin);
  }
  DrawQr(painter, square, qr);
  const QString number = QString::fromStdString(label.bagNumber);
  const double numberHeight = DrawBagNumber(painter, column, number);
  DrawLines(painter, column.adjusted(0, numberHeight, 0, 0), label.lines);
}
