#pragma once

#include <string>

// What a label's PDF gives back through the tools a reader would use: poppler's pdftotext for
// its text, and zbar's zbarimg for its QR code on the page rendered by pdftoppm.

/// The text of the PDF at path as pdftotext gives it (UTF-8, one line per row); empty when it
/// cannot be read.
std::string PdfText(const std::string& path);

/// The data of every QR code on the PDF's first page, one per line, as zbarimg reads them
/// from a 300 dpi rendering written beside the PDF; empty when none was read.
std::string PdfQrData(const std::string& path);
