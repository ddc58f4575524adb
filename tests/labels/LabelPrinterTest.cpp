// A bag label printed to PDF and read back as a reader would (pdftotext, zbarimg), the names a
// label printed again is given without touching what stands in the folder, the failures a user
// is told of, and the spooler that prints off the caller's thread.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "labels/LabelPrinter.h"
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

BagLabel Composed(const std::string& entry = kEntry, const LabelNames& names = SampleNames(),
                  const std::string& date = "2026-12-22") {
  return *ComposeLabel(entry, names, date);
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

// What stands at path, to tell whether printing touched it: where a link points, a directory,
// or a file's mode and bytes.
std::string Entry(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return "nothing";
  if (S_ISLNK(status.st_mode)) return "link to " + std::filesystem::read_symlink(path).string();
  if (S_ISDIR(status.st_mode)) return "directory";
  return "file " + std::to_string(status.st_mode & 07777) + " " + ReadBytes(path).value_or("");
}

unsigned ModeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// The process's umask for as long as it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Files of this process may grow to limit bytes and no further while it lives: a write beyond
// fails (EFBIG) as on a full disk, also for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    const rlimit lower{limit, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit old_{};
  void (*signal_)(int);
};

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
  const std::string labels = dir.Path() + "\\LABELS\\";
  ASSERT_EQ(PrintLabelOutcome(Composed(), ToPdf(labels)).pdfPath, labels + "PAC-OTPT-1235.pdf");
  EXPECT_TRUE(Exists(dir.File("labels/PAC-OTPT-1235.pdf")));
  // Printed again, the same spelling finds the first label and goes beside it.
  ASSERT_EQ(PrintLabelOutcome(Composed(), ToPdf(labels)).pdfPath, labels + "PAC-OTPT-1235-2.pdf");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("labels")),
                          std::filesystem::directory_iterator()),
            2);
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

// A bag's label printed again (a reprint, a correction, a number given twice) never replaces
// the one printed before: it goes to the first free name, the files before it as they were.
TEST_F(LabelPrinterTest, ALabelPrintedAgainGoesToTheNextFreeName) {
  const char* const dates[] = {"2026-12-22", "2026-12-23", "2026-12-24"};
  const std::string names[] = {"PAC-OTPT-1235.pdf", "PAC-OTPT-1235-2.pdf", "PAC-OTPT-1235-3.pdf"};
  std::vector<std::string> written;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const LabelOutcome outcome =
        PrintLabelOutcome(Composed(kEntry, SampleNames(), dates[i]), ToPdf(dir.Path()));
    ASSERT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.pdfPath, dir.File(names[i]));
    for (int before = 0; before < i; ++before) {
      EXPECT_EQ(dir.Take(names[before]), written[before]) << names[before] << " changed";
    }
    written.push_back(dir.Take(names[i]));
  }
  EXPECT_EQ(dir.Listing(), names[1] + " " + names[2] + " " + names[0] + " ")
      << "the labels alone, no temporary file";
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(PdfText(dir.File(names[i])).find(dates[i]), std::string::npos) << names[i];
    EXPECT_EQ(PdfQrData(dir.File(names[i])), "PAC:OTPT:1235;taxon=302;bone=10") << names[i];
  }
}

// Whatever stands under a label's name is left as it is, never written through or followed,
// and the label goes to the first name free in every case.
TEST_F(LabelPrinterTest, WhatStandsUnderTheNameIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(const TempDir& folder, const TempDir& outside)> plant;
    std::vector<std::string> planted;  // in the folder, and "../" for the one outside it
    std::string written;
  };
  const Case cases[] = {
      {"a link to a file outside the folder",
       [](const TempDir& folder, const TempDir& outside) {
         outside.Put("kept", "not a label");
         std::filesystem::create_symlink(outside.File("kept"), folder.File("PAC-OTPT-1235.pdf"));
       },
       {"PAC-OTPT-1235.pdf", "../kept"},
       "PAC-OTPT-1235-2.pdf"},
      {"a link to nothing yet, outside the folder",
       [](const TempDir& folder, const TempDir& outside) {
         std::filesystem::create_symlink(outside.File("made"), folder.File("PAC-OTPT-1235.pdf"));
       },
       {"PAC-OTPT-1235.pdf", "../made"},
       "PAC-OTPT-1235-2.pdf"},
      // Another user's label: its mode alone, since root may write any file.
      {"a label this user may not write",
       [](const TempDir& folder, const TempDir&) {
         folder.Put("PAC-OTPT-1235.pdf", "another user's label");
         ::chmod(folder.File("PAC-OTPT-1235.pdf").c_str(), 0444);
       },
       {"PAC-OTPT-1235.pdf"},
       "PAC-OTPT-1235-2.pdf"},
      {"the name in other cases",
       [](const TempDir& folder, const TempDir&) {
         folder.Put("pac-otpt-1235.PDF", "first");
         folder.Put("PAC-OTPT-1235-2.Pdf", "second");
       },
       {"pac-otpt-1235.PDF", "PAC-OTPT-1235-2.Pdf"},
       "PAC-OTPT-1235-3.pdf"},
      {"a directory",
       [](const TempDir& folder, const TempDir&) {
         std::filesystem::create_directory(folder.File("PAC-OTPT-1235.pdf"));
       },
       {"PAC-OTPT-1235.pdf"},
       "PAC-OTPT-1235-2.pdf"},
      {"a later name alone",
       [](const TempDir& folder, const TempDir&) { folder.Put("PAC-OTPT-1235-2.pdf", "later"); },
       {"PAC-OTPT-1235-2.pdf"},
       "PAC-OTPT-1235.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder, outside;
    c.plant(folder, outside);
    const auto where = [&](const std::string& name) {
      return name.rfind("../", 0) == 0 ? outside.File(name.substr(3)) : folder.File(name);
    };
    std::vector<std::string> before;
    for (const std::string& name : c.planted) before.push_back(Entry(where(name)));

    const LabelOutcome outcome = PrintLabelOutcome(Composed(), ToPdf(folder.Path()));
    ASSERT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.pdfPath, folder.File(c.written));
    for (size_t i = 0; i < c.planted.size(); ++i) {
      EXPECT_EQ(Entry(where(c.planted[i])), before[i]) << c.planted[i];
    }
    std::set<std::string> expected(c.planted.begin(), c.planted.end());
    expected.insert(c.written);
    std::string listing;
    for (const std::string& name : expected) {
      if (name.rfind("../", 0) != 0) listing += name + " ";
    }
    EXPECT_EQ(folder.Listing(), listing) << "the label alone added";
    EXPECT_EQ(PdfQrData(folder.File(c.written)), "PAC:OTPT:1235;taxon=302;bone=10");
  }
}

// Labels printed at once (two users, or the form and the review window) each get a name of
// their own: a name taken while a label was painted is passed over, not an error.
TEST_F(LabelPrinterTest, LabelsPrintedAtOnceEachGetTheirOwnName) {
  constexpr int kLabels = 4;
  std::vector<LabelOutcome> outcomes(kLabels);
  std::vector<std::thread> printers;
  const BagLabel label = Composed();
  for (LabelOutcome& outcome : outcomes) {
    printers.emplace_back([&] { outcome = PrintLabelOutcome(label, ToPdf(dir.Path())); });
  }
  for (std::thread& printer : printers) printer.join();
  std::set<std::string> paths;
  for (const LabelOutcome& outcome : outcomes) {
    EXPECT_EQ(outcome.failure, "");
    paths.insert(outcome.pdfPath);
  }
  EXPECT_EQ(paths, (std::set<std::string>{
                       dir.File("PAC-OTPT-1235.pdf"), dir.File("PAC-OTPT-1235-2.pdf"),
                       dir.File("PAC-OTPT-1235-3.pdf"), dir.File("PAC-OTPT-1235-4.pdf")}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            kLabels)
      << dir.Listing();
  for (const std::string& path : paths) {
    EXPECT_EQ(PdfQrData(path), "PAC:OTPT:1235;taxon=302;bone=10") << path;
  }
}

// A label is for the lab's other users to read too: its file is made as the umask says for new
// files, not private to the user who printed it.
TEST_F(LabelPrinterTest, TheLabelsModeIsWhatTheUmaskLeaves) {
  struct Case {
    mode_t umask;
    unsigned mode;
  };
  const Case cases[] = {{022, 0644}, {002, 0664}, {077, 0600}};
  for (const Case& c : cases) {
    SCOPED_TRACE("umask " + std::to_string(c.umask));
    TempDir folder;
    {
      const Umask mask(c.umask);
      ASSERT_EQ(PrintLabel(Composed(), ToPdf(folder.Path())), "");
      ASSERT_EQ(PrintLabel(Composed(), ToPdf(folder.Path())), "");
    }
    EXPECT_EQ(ModeOf(folder.File("PAC-OTPT-1235.pdf")), c.mode);
    EXPECT_EQ(ModeOf(folder.File("PAC-OTPT-1235-2.pdf")), c.mode);
  }
}

// A label that cannot be written says where it was going and why, leaves what was there, and
// leaves no file of its own.
TEST_F(LabelPrinterTest, FailureToWriteIsReportedAndLeavesNoFile) {
  const std::string missing = dir.File("no-such-dir");
  const std::string reason = PrintLabel(Composed(), ToPdf(missing));
  EXPECT_EQ(reason.rfind("can't write " + missing + "/PAC-OTPT-1235.pdf\n", 0), 0u) << reason;
  EXPECT_GT(reason.size(), ("can't write " + missing + "/PAC-OTPT-1235.pdf\n").size()) << reason;
  EXPECT_FALSE(Exists(missing));

  // The disk full halfway through the label, with the first label of the bag there already.
  dir.Put("PAC-OTPT-1235.pdf", "the first label");
  LabelOutcome outcome;
  {
    const FileSizeLimit limit(1024);
    outcome = PrintLabelOutcome(Composed(), ToPdf(dir.Path()));
  }
  EXPECT_EQ(outcome.failure,
            "can't write " + dir.File("PAC-OTPT-1235-2.pdf") + "\n" + std::strerror(EFBIG));
  EXPECT_EQ(outcome.pdfPath, "");
  EXPECT_EQ(dir.Listing(), "PAC-OTPT-1235.pdf ") << "no temporary file left";
  EXPECT_EQ(dir.Take("PAC-OTPT-1235.pdf"), "the first label");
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
