/*
 * Rebuilds from a record's stored line what its accessors should return, and requires the two to
 * agree. Each class check hands its own columns to the shared helpers: CheckName and CheckCode
 * compare characters, NumberAt and TextAt give the expected number or text. Since this model
 * starts from Line() itself, it cannot notice a line stored wrongly; CheckStoredLine closes that
 * gap by tying the line to the text parsed. CheckRegionCode parses a record of its own, and
 * CheckBag advances a copy, so no check alters the record it is given.
 */
#include "tests/fuzz/RecordChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "refdata/NameWidth.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

constexpr std::size_t kTabStop = 8;

std::string LineOf(const Item& record) { return std::string(record.Line()); }

// The text a column points at: the rest of the line, or "" before its start or past its end.
std::string TextAt(const Item& record, std::int64_t column) {
  // Widths may be negative or huge, so a computed column can lie on either side of the line. The
  // range is tested first because substr throws past the end; a column equal to the length is
  // allowed and gives "".
  const std::string line = LineOf(record);
  if (column < 0 || column > static_cast<std::int64_t>(line.size())) return std::string();
  return line.substr(static_cast<std::size_t>(column));
}

std::int32_t NumberAt(const Item& record, std::int64_t column) {
  return ExpectedNumber(TextAt(record, column).c_str());
}

// A name of the given width from column: the line's characters there, cut at the line's end.
void CheckName(const std::string& name, const Item& record, std::int64_t column, const char* what) {
  // Held in 64 bits, like the columns, so the sums and differences below cannot overflow at
  // extreme widths.
  const std::int64_t width = record.NameWidth();
  const std::string line = LineOf(record);
  const auto length = static_cast<std::int64_t>(line.size());
  Require(name.size() <= static_cast<std::size_t>(std::max<std::int64_t>(width, 0)),
          "a name is never longer than the width");
  // A column past the end makes length - column negative, so it is raised to 0: no name may come
  // from there.
  Require(static_cast<std::int64_t>(name.size()) <= std::max<std::int64_t>(length - column, 0),
          "a name is never longer than the line from its column");
  if (width <= 0 || column < 0 || column >= length) {
    Require(name.empty(), what);
    return;
  }
  // With width 30, column 5 and a line of 12 characters, min(30, 7) expects the 7 characters left.
  Require(name == line.substr(static_cast<std::size_t>(column),
                              static_cast<std::size_t>(std::min(width, length - column))),
          what);
}

// A code of at most size characters from column, taken as it stands.
void CheckCode(const CharCodeItem& record, std::int64_t column, std::int64_t size) {
  const std::string code = record.Code();
  Require(code.size() <= static_cast<std::size_t>(CharCodeItem::kCodeSize),
          "a code has at most 7 characters");
  const std::string line = LineOf(record);
  const auto length = static_cast<std::int64_t>(line.size());
  // Columns here are never negative, so only the far end needs a guard before substr.
  const std::string expected = column >= length ? std::string()
                                                : line.substr(static_cast<std::size_t>(column),
                                                              static_cast<std::size_t>(size));
  Require(code == expected, "a code is the characters at its columns as they stand");
}

}  // namespace

void CheckTabsExpanded(std::string_view text, std::string_view expanded) {
  std::size_t column = 0;
  for (char c : text) {
    if (c != '\t') {
      Require(column < expanded.size() && expanded[column] == c,
              "characters other than tabs are kept in order");
      ++column;
      continue;
    }
    // The body runs before the test, so a tab already at a stop still takes eight blanks. In "ab",
    // tab, "c" the tab fills columns 2 to 7 and c lands at 8.
    do {
      Require(column < expanded.size() && expanded[column] == ' ', "a tab becomes blanks");
      ++column;
    } while (column % kTabStop != 0);
  }
  Require(column == expanded.size(), "tabs expand to the next multiple of 8 and nothing more");
}

void CheckStoredLine(const Item& record, std::string_view source) {
  const std::string line = LineOf(record);
  // The sign is tested before the cast, which would turn a negative length into a huge one.
  Require(record.Length() >= 0 && static_cast<std::size_t>(record.Length()) == line.size(),
          "Length is the stored line's length");
  CheckTabsExpanded(CString(source), line);
}

void CheckFish(const Fish& fish) {
  // In 64 bits, width + 6 holds even at the largest 32-bit width. A width of -1 moves the number
  // to column 0 and the family to column 5, while the name is empty.
  const std::int64_t width = fish.NameWidth();
  CheckName(fish.Name(), fish, 0, "Fish name: NameWidth characters from column 0");
  Require(fish.Number() == NumberAt(fish, width + 1), "Fish number from column NameWidth + 1");
  Require(fish.FamilyNumber() == NumberAt(fish, width + 6),
          "Fish family from column NameWidth + 6");
}

void CheckBone(const Bone& bone) {
  CheckName(bone.Name(), bone, 5, "Bone name: NameWidth characters from column 5");
  Require(bone.Number() == NumberAt(bone, 0), "Bone number from column 0");
}

void CheckFamily(const Family& family) {
  const std::int64_t width = family.NameWidth();
  CheckName(family.Name(), family, 0, "Family name: NameWidth characters from column 0");
  Require(family.Number() == NumberAt(family, width + 1),
          "Family number from column NameWidth + 1");
  Require(family.CatchMethodNumber() == NumberAt(family, width + 6),
          "Family catching method from column NameWidth + 6");
}

void CheckCatchMethod(const CatchMethod& method) {
  CheckName(method.Name(), method, 0, "CatchMethod name: NameWidth characters from column 0");
  Require(method.Number() == NumberAt(method, std::int64_t{method.NameWidth()} + 1),
          "CatchMethod number from column NameWidth + 1");
}

void CheckLayer(const Layer& layer) {
  CheckName(layer.Name(), layer, 4, "Layer name: NameWidth characters from column 4");
  Require(layer.Number() == NumberAt(layer, 0), "Layer number from column 0");
}

void CheckRegion(const Region& region) {
  const std::string line = LineOf(region);
  const std::size_t equals = line.find('=');
  const std::size_t comma = line.find(',');

  const std::string name = region.Name();
  // One missing mark is enough for this case: "North=x" is cut by width, its '=' included.
  if (equals == std::string::npos || comma == std::string::npos) {
    CheckName(name, region, 0, "Region name without '=' and ',': the first NameWidth characters");
  } else if (equals < comma) {
    // The marks alone bound this name; NameWidth plays no part. "ABC=North,maps" gives "North",
    // and "maps" as directory.
    Require(name == line.substr(equals + 1, comma - equals - 1),
            "Region name: between '=' and ','");
  } else {
    Require(name.empty(), "Region name with ',' before '=' is empty");
  }
  const std::string directory = region.Directory();
  Require(directory == (comma == std::string::npos ? std::string() : line.substr(comma + 1)),
          "Region directory: everything after the first ','");
}

void CheckRegionCode(std::string_view text) {
  const std::string source = CString(text);
  Region region;
  region.Parse(source.c_str(), kDefaultNameWidth);
  // Compared with the source rather than the stored line, because a tab counts as one character
  // here: "A", tab, "B=x" keeps its tab in the code. Without a '=', find gives npos and the size
  // limit wins.
  Require(region.Code() ==
              source.substr(0, std::min<std::size_t>(source.find('='), Region::kRegionCodeSize)),
          "Region code: the first 3 characters of the text as given, cut before a '='");
}

void CheckSpace(const Space& space) {
  const std::string line = LineOf(space);
  const std::int32_t k = space.CodeOffset();
  Require(k >= 0, "the code offset is not negative");
  const std::size_t codeColumn = 4 + static_cast<std::size_t>(k);
  // Also keeps the loop below inside the line. A line shorter than 4 characters passes only with k
  // = 0.
  Require(k == 0 || codeColumn <= line.size(), "the code offset stays within the line");
  for (std::size_t i = 4; i < codeColumn; ++i) {
    Require(line[i] == ' ', "the code offset counts blanks from column 4");
  }
  // The loop rules out counting too many blanks, this too few. For "001   AB" k is 2, so the code
  // starts at column 6 and the name at 14.
  Require(codeColumn >= line.size() || line[codeColumn] != ' ',
          "the code offset counts every blank");
  CheckCode(space, 4 + k, CharCodeItem::kCodeSize);
  CheckName(space.Name(), space, 12 + std::int64_t{k},
            "Space name: NameWidth characters from 12 + k");
  Require(space.FullName() == TextAt(space, 12 + std::int64_t{k}),
          "Space full name: the rest from 12 + k");
  Require(space.Number() == NumberAt(space, 0), "Space number from column 0");
}

void CheckBag(const Bag& bag) {
  CheckCode(bag, 7, Bag::kSiteCodeSize);
  CheckName(bag.Name(), bag, 12, "Bag name: NameWidth characters from column 12");
  Require(bag.Number() == NumberAt(bag, 0), "Bag site number from column 0");
  // The number starts right where the name's width ends, with no column between them.
  Require(bag.BagNumber() == NumberAt(bag, std::int64_t{bag.NameWidth()} + 12),
          "Bag number from column NameWidth + 12");

  Bag next = bag;
  const std::int32_t before = next.BagNumber();
  const std::int32_t result = next.NextBagNumber();
  // From 999998 the step gives 999999, which then repeats. A parsed 1000000 returns 999999 but
  // stays stored as 1000000.
  if (before >= Bag::kLastBagNumber) {
    Require(result == Bag::kLastBagNumber && next.BagNumber() == before,
            "NextBagNumber stops at 999999 and leaves a larger number alone");
  } else {
    Require(result == before + 1 && next.BagNumber() == before + 1, "NextBagNumber adds one");
  }
}
