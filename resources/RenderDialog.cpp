// bonarix-render-dialog ID OUT.png: draws dialog template ID, with empty controls, into a PNG
// without a display, so that a person can look at the layout. The colour displays and the
// drop-down lists are drawn by the program's own controls in the default colours.
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/TColourStatic.h"
#include "controls/TTaggedCombo.h"
#include "platform/ui/TDialog.h"
#include "resources/Resources.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TEMPLATE-ID OUT.png\n", argv[0]);
    return 2;
  }
  const int id = std::atoi(argv[1]);
  const DialogTemplate& tmpl = DialogResource(id);
  if (tmpl.Controls.empty()) {
    std::fprintf(stderr, "%s: no dialog template %s\n", argv[0], argv[1]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  TDialog dialog(nullptr, tmpl);
  std::vector<std::unique_ptr<TControl>> controls;
  for (const ControlTemplate& control : tmpl.Controls) {
    if (control.Kind == ControlKind::OwnerDrawButton)
      controls.push_back(std::make_unique<TColourStatic>(&dialog, control.Id));
    if (control.Kind == ControlKind::DropDownList)
      controls.push_back(std::make_unique<TTaggedCombo>(&dialog, control.Id, 200));
  }
  if (!dialog.Create()) return 1;
  QWidget* widget = dialog.GetWidget();
  QImage image(widget->size(), QImage::Format_RGB32);
  widget->render(&image);
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
