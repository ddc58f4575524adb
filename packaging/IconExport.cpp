// Writes the program's icon (resource 1001) as a PNG file for the desktop entry.
// Usage: bonarix_icon_export OUTPUT.png
#include <cstdio>

#include <QImage>

#include "resources/Resources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  const char* const* xpm = IconResource(AppIconId);
  if (xpm == nullptr) {
    std::fprintf(stderr, "%s: the program has no icon %d\n", argv[0], AppIconId);
    return 1;
  }
  const QImage icon(xpm);
  if (icon.isNull() || icon.width() != 32 || icon.height() != 32) {
    std::fprintf(stderr, "%s: icon %d is not a 32 x 32 image\n", argv[0], AppIconId);
    return 1;
  }
  if (!icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
