// What a bag label shows: the entry's numbers with the names the form shows, the QR code's
// text, and a file name that stays in its directory whatever the codes hold.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "labels/BagLabel.h"
#include "labels/QrMatrix.h"

namespace {

// After the layer code, the tests below read the third number as the bone (10), then the bone
// count (3), the taxon (302) and the bag number (1235).
const std::string kEntry = "OTPT-01     1     1    10     3   302  1235\r\n";

// Some names carry trailing blanks on purpose: the expected label lines have them trimmed.
LabelNames SampleNames() {
  LabelNames names;
  names.regionCode = "PAC";
  names.regionName = "Pacific coast";
  names.siteCode = "OTPT";
  names.siteName = "Otter Point                             ";
  names.layerName = "Shell midden, upper                     ";
  names.taxonName = "Oncorhynchus kisutch, coho salmon       ";
  names.boneName = "Cleithrum                               ";
  return names;
}

TEST(BagLabelTest, ShowsTheEntryWithTheNamesAndReadsBackItsIdentity) {
  const auto label = ComposeLabel(kEntry, SampleNames(), "2026-12-22");
  // ASSERT rather than EXPECT, because the checks below dereference the label and must not run
  // without one.
  ASSERT_TRUE(label);
  EXPECT_EQ(label->bagNumber, "1235");
  EXPECT_EQ(label->lines, (std::vector<std::string>{
                              "PAC  Pacific coast",
                              "OTPT  Otter Point",
                              "OTPT-01  Shell midden, upper",
                              "Oncorhynchus kisutch, coho salmon",
                              "Cleithrum  3 bones",
                              "2026-12-22",
                          }));
  EXPECT_EQ(label->qrData, "PAC:OTPT:1235;taxon=302;bone=10");
  EXPECT_EQ(label->fileStem, "PAC-OTPT-1235");

  // The line as the database holds it, or without its line end: the same label.
  const auto bare = ComposeLabel(kEntry.substr(0, kEntry.size() - 2), SampleNames(), "2026-12-22");
  // Cutting two characters took off exactly the carriage return and line feed.
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->lines, label->lines);
}

TEST(BagLabelTest, EmptyNamesDropOutAndOneBoneIsSingular) {
  LabelNames names;
  names.regionCode = "PAC";
  names.siteCode = "OTPT";
  const auto label = ComposeLabel("AB     3    12    45     1   301     7", names, "d");
  ASSERT_TRUE(label);
  // A code without a name stands alone, without the two-blank gap, and the missing taxon name
  // leaves an empty line, so the label still has six lines.
  EXPECT_EQ(label->lines, (std::vector<std::string>{"PAC", "OTPT", "AB", "", "1 bone", "d"}));
  EXPECT_EQ(label->qrData, "PAC:OTPT:7;taxon=301;bone=45");
}

TEST(BagLabelTest, TextsLeaveTheLabsBytesAsUtf8) {
  LabelNames names = SampleNames();
  // The escape ends before the T, which is no hex digit, so this is the single byte C9 and then T;
  // as UTF-8 that byte becomes the two bytes C3 89.
  names.siteCode = "\xC9T";
  names.siteName = "\xC9tang";
  const auto label = ComposeLabel(kEntry, names, "");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->lines[1], "\xC3\x89T  \xC3\x89tang");
  EXPECT_EQ(label->qrData, "PAC:\xC3\x89T:1235;taxon=302;bone=10");
}

TEST(BagLabelTest, FileStemIsOneSafeComponent) {
  // Dots, slashes, backslashes, inner blanks and non-ASCII bytes each become one underscore, while
  // hyphens and underscores in a code stay. A code that is empty or all blanks becomes a single
  // underscore, so no part of the stem is ever empty.
  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
      {{"PAC", "OTPT"}, "PAC-OTPT-1235"},
      {{"..", "a/b"}, "__-a_b-1235"},
      {{"", "  "}, "_-_-1235"},
      {{"\xC9T", "X Y"}, "_T-X_Y-1235"},
      {{"P\\C", "K_1-2"}, "P_C-K_1-2-1235"},
  };
  for (const auto& [codes, stem] : cases) {
    LabelNames names;
    names.regionCode = codes.first;
    names.siteCode = codes.second;
    const auto label = ComposeLabel(kEntry, names, "");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->fileStem, stem);
  }
}

TEST(BagLabelTest, ALineThatIsNoEntryGivesNoLabel) {
  // An entry needs six numbers after its code: the third line has only five, and the last has a
  // sixth field that is not a number.
  for (const std::string line :
       {"", "Header of BASE.DAT\r\n", "AB 1 2 3 4 5\r\n", "AB 1 2 3 4 5 x\r\n"}) {
    // Declared inside the loop so that a message from one line cannot satisfy the check for the
    // next.
    std::string problem;
    EXPECT_FALSE(ComposeLabel(line, SampleNames(), "", &problem)) << line;
    EXPECT_FALSE(problem.empty()) << line;
  }
}

TEST(QrMatrixTest, HoldsALabelsDataButNotAnyLength) {
  const auto code = QrMatrix::Encode("PAC:OTPT:1235;taxon=302;bone=10");
  ASSERT_TRUE(code);
  EXPECT_GE(code->Size(), 21);
  // QR codes start at 21 modules a side and grow in steps of 4: 21, 25, 29 and so on.
  EXPECT_EQ((code->Size() - 21) % 4, 0);
  // Every finder pattern's corner is dark.
  EXPECT_TRUE(code->Dark(0, 0));
  // The fourth corner is not checked, since a QR code has no finder pattern there.
  EXPECT_TRUE(code->Dark(code->Size() - 1, 0));
  EXPECT_TRUE(code->Dark(0, code->Size() - 1));

  // Even the largest QR code holds fewer than 3000 bytes, so 4000 cannot fit.
  EXPECT_FALSE(QrMatrix::Encode(std::string(4000, 'x')));
  EXPECT_FALSE(QrMatrix::Encode(""));
}

}  // namespace
