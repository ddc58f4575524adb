// A bag label printed to PDF and read back as a reader would (pdftotext, zbarimg), the failures
// a user is told of, and the spooler that prints off the caller's thread.
#include "labels/LabelPrinter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "labels/LabelSpooler.h"
#include "tests/labels/PdfReadBack.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kEntry = "OTPT-01     1     1    10     3   302  1235\r\n";

LabelNames SampleNames() {
  LabelNames names;
  names.regionCode = "PAC";
  names.regionName = "Pacific coast";
  names.siteCode = "OTPT";
  names.siteName = "Otter Point";
  names.layerName = "Shell midden, upper";
  names.taxonName = "Oncorhynchus kisutch";
  names.boneName = "Cleithrum";
  return names;
}

// Takes only an entry that ComposeLabel accepts, since its optional result is dereferenced here.
BagLabel Composed(const std::string& entry = kEntry, const LabelNames& names = SampleNames()) {
  return *ComposeLabel(entry, names, "2026-12-22");
}

// The pdf: prefix turns the printer setting into a target directory; PrintLabel then writes a file
// there named after the label's stem, such as PAC-OTPT-1235.pdf.
LabelSettings ToPdf(const std::string& directory, int width = 62, int height = 29) {
  LabelSettings settings;
  settings.Print = true;
  settings.Printer = "pdf:" + directory;
  settings.WidthMm = width;
  settings.HeightMm = height;
  return settings;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// pdftotext gives the gaps between words as it measures them: one blank for each run.
std::string OneBlankGaps(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Skips a blank only when the last character kept is one, so three blanks shrink to one while
    // line breaks stay.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

class LabelPrinterTest : public testing::Test {
protected:
  TempDir dir;
};

// Wide, tall and large labels: each one's text and QR code read back the entry; the large one
// has room for every line whole.
TEST_F(LabelPrinterTest, PdfReadsBackAsTheEntry) {
  struct Case {
    int width, height;
    bool linesWhole;
  };
  const Case cases[] = {{62, 29, false}, {29, 90, false}, {100, 50, true}};
  const BagLabel label = Composed();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string pdf = dir.File("PAC-OTPT-1235.pdf");
    // The three sizes print to the same file name, so the previous size's file has to go or it
    // could pass for this one's.
    std::filesystem::remove(pdf);
    ASSERT_EQ(PrintLabel(label, ToPdf(dir.Path(), c.width, c.height)), "");
    ASSERT_TRUE(Exists(pdf));
    const std::string text = OneBlankGaps(PdfText(pdf));
    EXPECT_NE(text.find("1235"), std::string::npos) << text;
    for (const std::string& line : label.lines) {
      // The smaller labels may shorten a row, so only its first six characters are looked for,
      // Oncorh for the taxon. The row's own double blanks are collapsed like the PDF's, or the two
      // would not match.
      const std::string shown = OneBlankGaps(c.linesWhole ? line : line.substr(0, 6));
      EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
    }
    EXPECT_EQ(PdfQrData(pdf), "PAC:OTPT:1235;taxon=302;bone=10");
  }
}

TEST_F(LabelPrinterTest, LabsPathSpellingReachesTheDirectory) {
  std::filesystem::create_directory(dir.File("labels"));
  ASSERT_EQ(PrintLabel(Composed(), ToPdf(dir.Path() + "\\LABELS\\")), "");
  EXPECT_TRUE(Exists(dir.File("labels/PAC-OTPT-1235.pdf")));
}

TEST_F(LabelPrinterTest, LongTextIsEllipsisedAndTheBagNumberNeverCut) {
  LabelNames names = SampleNames();
  names.taxonName = "Oncorhynchus tshawytscha, chinook salmon, the largest of the Pacific salmon";
  const BagLabel label = Composed("OTPT-01     1     1    10     3   302 999999\r\n", names);
  // At 30 by 12 mm the taxon cannot fit: its beginning and an ellipsis must show and its closing
  // words must not, while the bag number keeps all six digits.
  ASSERT_EQ(PrintLabel(label, ToPdf(dir.Path(), 30, 12)), "");
  const std::string pdf = dir.File("PAC-OTPT-999999.pdf");
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("999999"), std::string::npos) << text;
  EXPECT_NE(text.find("Oncorhynchus"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE2\x80\xA6"), std::string::npos) << "an ellipsis: " << text;
  EXPECT_EQ(text.find("Pacific salmon"), std::string::npos) << text;
  EXPECT_EQ(PdfQrData(pdf), "PAC:OTPT:999999;taxon=302;bone=10");
}

// A label printed again replaces its file whole; one that cannot be written leaves what was
// there and says where and why.
TEST_F(LabelPrinterTest, FailureToWriteIsReportedAndLeavesTheOldFile) {
  const std::string missing = dir.File("no-such-dir");
  const std::string reason = PrintLabel(Composed(), ToPdf(missing));
  // rfind with position 0 matches only at the start, so this compares a prefix. The next check
  // asks for more text after the line break, which is the cause.
  EXPECT_EQ(reason.rfind("can't write " + missing + "/PAC-OTPT-1235.pdf\n", 0), 0u) << reason;
  EXPECT_GT(reason.size(), ("can't write " + missing + "/PAC-OTPT-1235.pdf\n").size()) << reason;
  EXPECT_FALSE(Exists(missing));

  // The name taken by a directory: the rename over it fails.
  std::filesystem::create_directory(dir.File("PAC-OTPT-1235.pdf"));
  EXPECT_NE(PrintLabel(Composed(), ToPdf(dir.Path())), "");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("PAC-OTPT-1235.pdf")));
  // The directory made above is the one entry allowed; a temporary file left by the failed print
  // would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1)
      << "no half-written file left beside it";
}

TEST_F(LabelPrinterTest, AMissingPrinterIsReported) {
  LabelSettings settings;
  settings.Printer = "No_Such_Printer_Here";
  EXPECT_EQ(PrintLabel(Composed(), settings), "no printer is called No_Such_Printer_Here");
}

TEST_F(LabelPrinterTest, SpoolerPrintsInOrderAndReportsFailuresOnlyFromTheEventLoop) {
  std::vector<std::string> reports;
  // The callback fills a plain vector without a lock, which relies on reports arriving on this
  // thread. The vector is declared first so that it outlives the spooler.
  LabelSpooler spooler([&reports](const std::string& reason) { reports.push_back(reason); });
  spooler.Print(kEntry, SampleNames(), ToPdf(dir.Path()));
  const std::string next = "OTPT-01     1     1    10     3   302  1236\r\n";
  spooler.Print(next, SampleNames(), ToPdf(dir.Path()));
  spooler.Print(kEntry, SampleNames(), ToPdf(dir.File("missing")));
  spooler.Print("not an entry", SampleNames(), ToPdf(dir.Path()));
  EXPECT_TRUE(reports.empty()) << "nothing reported while handing over";
  // The PDFs and the reports can be checked only after this wait, since printing runs off this
  // thread and the failures are delivered here.
  spooler.WaitUntilDone();

  EXPECT_EQ(PdfQrData(dir.File("PAC-OTPT-1235.pdf")), "PAC:OTPT:1235;taxon=302;bone=10");
  EXPECT_EQ(PdfQrData(dir.File("PAC-OTPT-1236.pdf")), "PAC:OTPT:1236;taxon=302;bone=10");
  // Two of the four calls fail. The line that is no entry was handed over last but is reported
  // first, ahead of the third call's failed write.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].rfind("not an entry (", 0), 0u) << reports[0];
  EXPECT_EQ(reports[1].rfind("can't write " + dir.File("missing"), 0), 0u) << reports[1];
}

}  // namespace
