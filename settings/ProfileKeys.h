#pragma once

#include <cstdint>

#include "refdata/NameWidth.h"  // kDefaultNameWidth, the default of kNameWidthKey

// The sections and keys of the settings profile BONARIX.RUV, and the defaults of its values.

/// The program's own section: name width, colours, last selections, the lab's names.
inline constexpr const char* kFishesSection = "Fishes";
/// The regions the lab works in, one key per region code; kept by hand, never written.
inline constexpr const char* kRegionsSection = "Regions";
/// The regions whose entries and bag counters live on a PostgreSQL server, one key per region
/// code, its value a libpq connection string (never a password); kept by hand, never written.
inline constexpr const char* kSharedSection = "Shared";

inline constexpr const char* kNameWidthKey = "NameWidth";
inline constexpr const char* kLastRegionKey = "LastRegion";
inline constexpr const char* kBagColourKey = "BagColour";
inline constexpr const char* kLastSiteKey = "LastSite";
inline constexpr const char* kLastSpaceKey = "LastSpace";
inline constexpr const char* kLastLayerKey = "LastLayer";
inline constexpr const char* kLastFishKey = "LastFish";
inline constexpr const char* kLastBoneKey = "LastBone";
inline constexpr const char* kLastBonesKey = "LastBones";
/// The two lines at the top of the form: the lab's institution and the laboratory (the lab's
/// bytes; missing: empty). Kept by hand, never written.
inline constexpr const char* kInstitutionKey = "Institution";
inline constexpr const char* kLaboratoryKey = "Laboratory";

inline constexpr const char* kDefaultRegion = "PAC";
// The default of kBagColourKey (text, background and selection colour, three numbers each) is
// made from the default colours of settings/Settings.h.

/// Bag labels printed after each save; absent or Print=0: no labels.
inline constexpr const char* kLabelsSection = "Labels";
inline constexpr const char* kLabelsPrintKey = "Print";
inline constexpr const char* kLabelsPrinterKey = "Printer";
inline constexpr const char* kLabelsSizeKey = "Size";
/// Width x height in millimetres.
inline constexpr const char* kDefaultLabelSize = "62x29";
