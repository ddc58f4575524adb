#include "labels/LabelPrinter.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <cups/cups.h>

#include <optional>

#include "labels/LabelDrawing.h"
#include "labels/QrMatrix.h"
#include "platform/files/Path.h"
#include "platform/ui/LabText.h"

namespace {

// Enough for a scanner to read modules of under a millimetre.
constexpr int kPdfResolution = 600;

QPageSize LabelPageSize(const LabelSettings& settings) {
  return QPageSize(QSizeF(settings.WidthMm, settings.HeightMm), QPageSize::Millimeter, QString(),
                   QPageSize::ExactMatch);
}

QString DocumentName(const BagLabel& label) {
  return QString::fromStdString("Bag " + label.fileStem);
}

// Paints the label on a device set up for the label's page; false when the device refused.
bool Paint(QPagedPaintDevice& device, const BagLabel& label, const QrMatrix& qr) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const QRect page = device.pageLayout().fullRectPixels(device.logicalDpiX());
  DrawLabel(painter, QRectF(QPointF(0, 0), QSizeF(page.size())), label, qr);
  return painter.end();
}

std::string PrintToPdf(const BagLabel& label, const QrMatrix& qr, const LabelSettings& settings,
                       const std::string& directory) {
  const std::string path = LabelPdfPath(directory, label);
  const std::string cannot = "can't write " + path + "\n";
  // A label written halfway never stands under the label's name: the file is written beside
  // it and renamed over it once complete.
  QSaveFile file(QFile::decodeName(ResolvePath(path).c_str()));
  if (!file.open(QIODevice::WriteOnly)) return cannot + ToLab(file.errorString());
  bool painted = false;
  {
    QPdfWriter writer(&file);
    writer.setResolution(kPdfResolution);
    writer.setPageSize(LabelPageSize(settings));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(DocumentName(label));
    writer.setCreator(QStringLiteral("Bonarix"));
    painted = Paint(writer, label, qr);
  }
  if (!painted) {
    file.cancelWriting();
    return cannot + "the PDF could not be made";
  }
  if (!file.commit()) return cannot + ToLab(file.errorString());
  return {};
}

std::string PrintToPrinter(const BagLabel& label, const QrMatrix& qr,
                           const LabelSettings& settings) {
  // Without a printer Qt would quietly make a PDF nobody asked for: refuse first.
  const QPrinterInfo info = settings.Printer.empty()
                                ? QPrinterInfo::defaultPrinter()
                                : QPrinterInfo::printerInfo(FromLab(settings.Printer));
  if (info.isNull()) {
    return settings.Printer.empty() ? "no default printer is set up"
                                    : "no printer is called " + settings.Printer;
  }
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setPageSize(LabelPageSize(settings));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  printer.setDocName(DocumentName(label));
  const std::string refused =
      "the printer " + ToLab(info.printerName()) + " did not take the label";
  if (!Paint(printer, label, qr) || printer.printerState() == QPrinter::Error) return refused;
  // Qt hands the job to CUPS as the painting ends, on this thread, and keeps nothing of the
  // answer: a printer that refuses jobs would pass for printed. CUPS keeps its last answer
  // for each thread.
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return refused + "\n" + ToLab(QString::fromUtf8(cupsLastErrorString()));
  }
  return {};
}

}  // namespace

std::string LabelPdfPath(const std::string& directory, const BagLabel& label) {
  const std::string file = label.fileStem + ".pdf";
  if (directory.empty()) return file;
  const char last = directory.back();
  return directory + (last == '/' || last == '\\' ? "" : "/") + file;
}

std::string PrintLabel(const BagLabel& label, const LabelSettings& settings) {
  const std::optional<QrMatrix> qr = QrMatrix::Encode(label.qrData);
  if (!qr) return "the QR code could not be made";
  if (const auto directory = settings.PdfDirectory()) {
    return PrintToPdf(label, *qr, settings, *directory);
  }
  return PrintToPrinter(label, *qr, settings);
}
