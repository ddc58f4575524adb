// A label handed to a real CUPS scheduler (started for each test on a socket in its temporary
// directory): the job holds the label as drawn, and a printer that refuses it is reported
// instead of passing for printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "labels/LabelPrinter.h"
#include "tests/labels/PdfReadBack.h"
#include "tests/support/TempDir.h"

namespace {

class CupsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Before anything asks CUPS: the library reads the server's address once per thread.
    setenv("CUPS_SERVER", dir.File("cups.sock").c_str(), 1);
    ASSERT_EQ(Run("start"), 0) << "the scheduler did not start";
  }
  // Also after a failed start: stopping what never ran does nothing.
  void TearDown() override { Run("stop"); }
  int Run(const std::string& what) const {
    return std::system(
        (std::string(BONARIX_TEST_DATA) + "/labels/cups-server " + what + " '" + dir.Path() + "'")
            .c_str());
  }
  std::string Job(int number) const {
    char name[32];
    std::snprintf(name, sizeof name, "spool/d%05d-001", number);
    return dir.File(name);
  }

  TempDir dir;
};

BagLabel Label() {
  LabelNames names;
  names.regionCode = "PAC";
  names.siteCode = "OTPT";
  names.taxonName = "Oncorhynchus kisutch";
  return *ComposeLabel("OTPT-01     1     1    10     3   302  1235\r\n", names, "2026-12-22");
}

TEST_F(CupsTest, TheNamedOrTheDefaultPrinterGetsTheLabelAsDrawn) {
  for (const std::string printer : {"LabelTest", ""}) {
    SCOPED_TRACE("Printer=" + printer);
    LabelSettings settings;
    settings.Printer = printer;
    ASSERT_EQ(PrintLabel(Label(), settings), "");
  }
  for (int job : {1, 2}) {
    // The spooled document is what Qt drew; read it back like the PDFs.
    const std::string pdf = dir.File("job.pdf");
    std::filesystem::copy_file(Job(job), pdf, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(PdfQrData(pdf), "PAC:OTPT:1235;taxon=302;bone=10") << "job " << job;
    EXPECT_NE(PdfText(pdf).find("Oncorhynchus kisutch"), std::string::npos) << "job " << job;
  }
}

TEST_F(CupsTest, APrinterThatRefusesTheJobIsReported) {
  ASSERT_EQ(std::system("cupsreject LabelTest"), 0);
  LabelSettings settings;
  settings.Printer = "LabelTest";
  const std::string reason = PrintLabel(Label(), settings);
  EXPECT_EQ(reason.rfind("the printer LabelTest did not take the label\n", 0), 0u) << reason;
  EXPECT_NE(reason.find("not accepting jobs"), std::string::npos) << reason;
  EXPECT_FALSE(std::filesystem::exists(Job(1)));
}

}  // namespace
