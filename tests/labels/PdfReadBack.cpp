/*
 * Runs the command-line PDF and QR tools through a shell and returns what they write to standard
 * output; their exit status is ignored, so a failing tool shows only as missing text.
 */
#include "tests/labels/PdfReadBack.h"

#include <cstdio>
#include <memory>

namespace {

// Paths come from mkdtemp and the label's own safe file names: quoting is enough.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Output(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

}  // namespace

std::string PdfText(const std::string& path) {
  return Output("pdftotext -layout " + Quoted(path) + " - 2>/dev/null");
}

std::string PdfQrData(const std::string& path) {
  const std::string stem = path + "-page";
  Output("pdftoppm -r 300 -f 1 -l 1 -singlefile -png " + Quoted(path) + " " + Quoted(stem) +
         " 2>/dev/null");
  // With -singlefile pdftoppm adds .png to the stem and no page number, so the name to scan is
  // known beforehand.
  std::string data = Output("zbarimg --quiet --raw " + Quoted(stem + ".png") + " 2>/dev/null");
  while (!data.empty() && data.back() == '\n') data.pop_back();
  return data;
}
