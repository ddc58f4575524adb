#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The names the form shows beside an entry's numbers, as the lab's Windows-1252 bytes; blanks
/// around them are dropped. Any of them may be empty.
struct LabelNames {
  std::string regionCode;
  std::string regionName;
  std::string siteCode;
  std::string siteName;
  std::string layerName;  ///< the stratigraphic context
  std::string taxonName;
  std::string boneName;
};

/// What one bag's label shows, its texts in UTF-8, uncut (the drawing ellipsises what does not
/// fit).
struct BagLabel {
  /// The bag number as decimal text, drawn large.
  std::string bagNumber;
  /// In order: region code and name; site code and name; space code and context; taxon; bone
  /// and number of bones; the date.
  std::vector<std::string> lines;
  /// The QR code's text: "region:site:bag;taxon=N;bone=N", so that a scanner reads the bag's
  /// identity back first.
  std::string qrData;
  /// region-site-bag with every character but ASCII letters, digits, '-' and '_' made '_':
  /// a file name of one component, whatever the codes hold.
  std::string fileStem;
};

/// The label of the entry line (as the database holds it, with or without its line end) with
/// the names the form shows for it, printed on date (shown as given). Nothing when the line is
/// not an entry; then problem (when given) says why.
std::optional<BagLabel> ComposeLabel(std::string_view entryLine, const LabelNames& names,
                                     std::string_view date, std::string* problem = nullptr);
