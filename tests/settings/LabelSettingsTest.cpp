// The profile's "Labels" section: off unless asked for, the printer as written, the label size.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "settings/LabelSettings.h"
#include "tests/support/TempDir.h"

namespace {

// Puts another section in front of the given lines, so the reader has to find "[Labels]" further
// down in the file. An empty argument gives a profile without that section.
LabelSettings ReadFrom(const std::string& labelsLines) {
  TempDir dir;
  dir.Put("BONARIX.RUV", "[Fishes]\r\nLastRegion=PAC\r\n" + labelsLines);
  return ReadLabelSettings(dir.File("BONARIX.RUV"));
}

TEST(LabelSettingsTest, PrintingIsOffUnlessPrintIsANumberOtherThanZero) {
  // A value without a number, such as "yes" or nothing at all, counts as zero. The last case shows
  // that 2 is as good as 1 and that section and key are found in lower case too.
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"[Labels]\r\nPrinter=pdf:/tmp\r\n", false},
      {"[Labels]\r\nPrint=0\r\n", false},
      {"[Labels]\r\nPrint=\r\n", false},
      {"[Labels]\r\nPrint=yes\r\n", false},
      {"[Labels]\r\nPrint=1\r\n", true},
      {"[labels]\r\nprint=2\r\n", true},
  };
  for (const auto& [lines, print] : cases) EXPECT_EQ(ReadFrom(lines).Print, print) << lines;

  TempDir none;
  // No such file was put there, so this checks that a missing profile gives the defaults and not
  // an error.
  const LabelSettings missing = ReadLabelSettings(none.File("BONARIX.RUV"));
  EXPECT_FALSE(missing.Print);
  EXPECT_EQ(missing.Printer, "");
  EXPECT_EQ(std::make_pair(missing.WidthMm, missing.HeightMm), std::make_pair(62, 29));
}

TEST(LabelSettingsTest, PrinterIsANameOrAPdfDirectory) {
  // Only "pdf:" with its colon, in either case, marks a directory; "pdf" alone is a printer's
  // name. "pdf:" gives an empty directory, which is not the same as none.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"", std::nullopt}, {"Brother_QL-700", std::nullopt},   {"pdf", std::nullopt},
      {"pdf:", ""},       {"pdf:/var/labels", "/var/labels"}, {"PDF:C:\\Labels", "C:\\Labels"},
  };
  for (const auto& [printer, directory] : cases) {
    const LabelSettings settings = ReadFrom("[Labels]\r\nPrint=1\r\nPrinter=" + printer + "\r\n");
    EXPECT_EQ(settings.Printer, printer);
    EXPECT_EQ(settings.PdfDirectory(), directory) << printer;
  }
}

TEST(LabelSettingsTest, SizeReadsWholeMillimetresElseTheDefault) {
  using Size = std::optional<std::pair<int, int>>;
  // Both sides must lie from 10 to 1000, ends included: 10 and 1000 pass, 9 and 1001 do not.
  // Blanks around the numbers and a capital X are accepted.
  const std::pair<std::string, Size> cases[] = {
      {"62x29", Size({62, 29})},     {"29X90", Size({29, 90})}, {" 100 x 50 ", Size({100, 50})},
      {"10x1000", Size({10, 1000})}, {"9x29", std::nullopt},    {"62x1001", std::nullopt},
      {"62x", std::nullopt},         {"x29", std::nullopt},     {"62,29", std::nullopt},
      {"62.5x29", std::nullopt},     {"-62x29", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& [text, size] : cases) {
    EXPECT_EQ(ParseLabelSize(text), size) << text;
    const LabelSettings settings = ReadFrom("[Labels]\r\nSize=" + text + "\r\n");
    // A size is taken whole or not at all: "9x29" fails by its width, and the settings then hold
    // 62 x 29.
    EXPECT_EQ(std::make_pair(settings.WidthMm, settings.HeightMm),
              size.value_or(std::make_pair(62, 29)))
        << text;
  }
}

}  // namespace
