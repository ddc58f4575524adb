#pragma once

#include <string_view>

#include "refdata/Item.h"

// The invariants every record class keeps after Parse, whatever the line and NameWidth: the
// stored line is the parsed text with its tabs expanded; every name is the line's characters
// at the class's name column, never longer than the line or the width; every number is
// ReadNumber of the text at its column (0 past the line's end); codes are the line's
// characters at their columns, never longer than their size. Each check aborts on a violation.

/// expanded is text after ExpandTabs: every other character kept in order, each tab a run of
/// blanks up to the next multiple of 8 columns (at least one). NUL bytes are characters here.
void CheckTabsExpanded(std::string_view text, std::string_view expanded);

/// source is the text handed to Parse (read as a C string, up to its first NUL).
void CheckStoredLine(const Item& record, std::string_view source);

void CheckFish(const Fish& fish);
void CheckBone(const Bone& bone);
void CheckFamily(const Family& family);
void CheckCatchMethod(const CatchMethod& method);
void CheckLayer(const Layer& layer);
void CheckRegion(const Region& region);
/// The code of a region parsed from text (up to its first NUL): the first 3 characters as given,
/// cut before a '='.
void CheckRegionCode(std::string_view text);
void CheckSpace(const Space& space);
void CheckBag(const Bag& bag);
