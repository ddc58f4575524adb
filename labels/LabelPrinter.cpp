#include "labels/LabelPrinter.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <system_error>

#include "labels/LabelDrawing.h"
#include "labels/QrMatrix.h"
#include "platform/files/FileOps.h"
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

// Why a system call failed, as the lab's bytes.
std::string Reason(int error) {
  return ToLab(QString::fromLocal8Bit(std::error_code(error, std::generic_category()).message()));
}

// The name of a label's file, without its folder (see LabelPdfPath).
std::string PdfName(const BagLabel& label, int copy) {
  return label.fileStem + (copy == 1 ? "" : "-" + std::to_string(copy)) + ".pdf";
}

// Far more labels of one bag than a lab prints; past it the folder cannot be looked into (a
// name that cannot be looked up counts as taken), and the search must end.
constexpr int kLastCopy = 999;

// The first copy from `from` on whose name is free in folder (resolved, ending in '/' or empty
// for the current directory); 0 when none up to kLastCopy is. A name that exists in another
// case counts as taken: the lab's files come from Windows, where the two are one file.
int FirstFreeCopy(const std::string& folder, const BagLabel& label, int from) {
  for (int copy = from; copy <= kLastCopy; ++copy) {
    if (!FileExists(folder + PdfName(label, copy))) return copy;
  }
  return 0;
}

// Renames from to to unless to exists in any form, a link or a directory included. Where the
// file system cannot rename so, a hard link and the old name's removal do the same: link
// never replaces either. False with errno (EEXIST: taken) on failure.
bool MoveNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) == 0) return true;
  const int kept = errno;
  ::unlink(to.c_str());  // undo: the new name is our own link, so nothing is lost
  errno = kept;
  return false;
}

// A label's PDF while it is written: a new file beside the label's name, under a name nobody
// can guess, created exclusively and never through a link (the folder may be shared with
// other users). Created with 0666, so that the kernel leaves what the umask (or the folder's
// default ACL) allows and the lab's other users can read the label: mkstemp's 0600 would keep
// it from them, and reading the umask back means setting it, for every thread at once.
// Removed when it goes unless moved to its name.
class TemporaryPdf {
 public:
  TemporaryPdf(const std::string& folder, const BagLabel& label) {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) return;
    char random[17];
    std::snprintf(random, sizeof random, "%016llx", static_cast<unsigned long long>(bits));
    const std::string path = folder + "." + label.fileStem + "-" + random + ".tmp";
    do {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) path_ = path;
  }
  ~TemporaryPdf() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryPdf(const TemporaryPdf&) = delete;
  TemporaryPdf& operator=(const TemporaryPdf&) = delete;

  /// False when the file could not be made (errno says why).
  bool IsOpen() const { return fd_ >= 0; }

  /// Writes bytes at the file's end; false with errno on failure.
  bool Write(const QByteArray& bytes) {
    const char* next = bytes.constData();
    const char* const end = next + bytes.size();
    while (next < end) {
      const ssize_t n = ::write(fd_, next, static_cast<size_t>(end - next));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      next += n;
    }
    return true;
  }

  /// Flushes the file to the disk and closes it; false with errno on failure.
  bool Close() {
    const bool synced = ::fsync(fd_) == 0;
    const int kept = errno;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced) errno = kept;
    return synced && closed;
  }

  /// Moves the closed file to target as MoveNoReplace does; false with errno on failure.
  bool MoveTo(const std::string& target) {
    if (!MoveNoReplace(path_, target)) return false;
    path_.clear();
    return true;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// The label's PDF, painted in memory so that the file is written and checked in one place;
// empty when it could not be made.
QByteArray PdfBytes(const BagLabel& label, const QrMatrix& qr, const LabelSettings& settings) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(kPdfResolution);
  writer.setPageSize(LabelPageSize(settings));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setTitle(DocumentName(label));
  writer.setCreator(QStringLiteral("Bonarix"));
  if (!Paint(writer, label, qr)) return {};
  return bytes;
}

LabelOutcome PrintToPdf(const BagLabel& label, const QrMatrix& qr, const LabelSettings& settings,
                        const std::string& directory) {
  const std::string resolved = ResolvePath(LabelPdfPath(directory, label));
  const std::string folder = resolved.substr(0, resolved.rfind('/') + 1);
  int copy = FirstFreeCopy(folder, label, 1);
  const auto cannot = [&](const std::string& why) {
    return LabelOutcome{"can't write " + LabelPdfPath(directory, label, copy) + "\n" + why, {}};
  };
  const std::string noName = "no free name for the label in its folder";
  if (copy == 0) return cannot(noName);
  const QByteArray bytes = PdfBytes(label, qr, settings);
  if (bytes.isEmpty()) return cannot("the PDF could not be made");
  TemporaryPdf pdf(folder, label);
  if (!pdf.IsOpen()) return cannot(Reason(errno));
  if (!pdf.Write(bytes) || !pdf.Close()) return cannot(Reason(errno));
  // Another printing (another user's, or this program's other window) may have taken the name
  // since it was found free.
  while (!pdf.MoveTo(folder + PdfName(label, copy))) {
    if (errno != EEXIST) return cannot(Reason(errno));
    copy = FirstFreeCopy(folder, label, copy + 1);
    if (copy == 0) return cannot(noName);
  }
  return LabelOutcome{{}, LabelPdfPath(directory, label, copy)};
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
  std::string refused = "the printer " + ToLab(info.printerName()) + " did not take the label";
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

std::string LabelPdfPath(const std::string& directory, const BagLabel& label, int copy) {
  std::string file = PdfName(label, copy);
  if (directory.empty()) return file;
  const char last = directory.back();
  return directory + (last == '/' || last == '\\' ? "" : "/") + file;
}

LabelOutcome PrintLabelOutcome(const BagLabel& label, const LabelSettings& settings) {
  const std::optional<QrMatrix> qr = QrMatrix::Encode(label.qrData);
  if (!qr) return LabelOutcome{"the QR code could not be made", {}};
  if (const auto directory = settings.PdfDirectory()) {
    return PrintToPdf(label, *qr, settings, *directory);
  }
  return LabelOutcome{PrintToPrinter(label, *qr, settings), {}};
}

std::string PrintLabel(const BagLabel& label, const LabelSettings& settings) {
  return PrintLabelOutcome(label, settings).failure;
}
