// Writes the program's icon (resource 1001) for the desktop: a PNG for each size the menus ask
// for, made from the 32 x 32 picture, and an SVG of the same picture, one square per pixel.
// Usage: bonarix_icon_export OUTPUT_DIRECTORY   (writes bonarix-SIZE.png and bonarix.svg)
#include <QColor>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <string>

#include "resources/Resources.h"

namespace {

constexpr int kPictureSize = 32;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// A whole multiple of the picture keeps its pixels sharp; any other size is smoothed.
QImage Scaled(const QImage& icon, int size) {
  const Qt::TransformationMode mode =
      size % kPictureSize == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
  return icon.scaled(size, size, Qt::IgnoreAspectRatio, mode);
}

// Each run of equal pixels in a row as one rectangle, the transparent ones left out.
std::string Svg(const QImage& icon) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 32 "
      "32\" "
      "shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width();) {
      const QRgb pixel = icon.pixel(x, y);
      int end = x + 1;
      while (end < icon.width() && icon.pixel(end, y) == pixel) ++end;
      if (qAlpha(pixel) != 0) {
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(end - x) + "\" height=\"1\" fill=\"" +
               QColor(pixel).name().toStdString() + "\"/>\n";
      }
      x = end;
    }
  }
  return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
    return 2;
  }
  const char* const* xpm = IconResource(AppIconId);
  if (xpm == nullptr) {
    std::fprintf(stderr, "%s: the program has no icon %d\n", argv[0], AppIconId);
    return 1;
  }
  const QImage icon = QImage(xpm).convertToFormat(QImage::Format_ARGB32);
  if (icon.isNull() || icon.width() != kPictureSize || icon.height() != kPictureSize) {
    std::fprintf(stderr, "%s: icon %d is not a 32 x 32 image\n", argv[0], AppIconId);
    return 1;
  }
  const QString directory = QString::fromLocal8Bit(argv[1]);
  for (const int size : kSizes) {
    const QString path = directory + QString("/bonarix-%1.png").arg(size);
    if (!Scaled(icon, size).save(path, "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.toLocal8Bit().constData());
      return 1;
    }
  }
  QFile svg(directory + "/bonarix.svg");
  const std::string text = Svg(icon);
  if (!svg.open(QIODevice::WriteOnly) ||
      svg.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !svg.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0],
                 svg.fileName().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
