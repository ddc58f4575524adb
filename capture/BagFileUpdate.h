#pragma once

#include "platform/files/UpdateFile.h"

#include <optional>
#include <string_view>

class Bag;

/// The advance of a site's bag number in the working bag copy, in the steps the form takes
/// them: Open (never creates the file), then the form's own checks and NextBagNumber, then
/// RewriteSiteLine, which walks the site lines and closes the file.
class BagFileUpdate {
public:
  enum class Result {
    OpenFailed,   // the file was not open (Open failed or was never called)
    WriteFailed,  // the file could not be read through, or the write or the close failed
    Done,         // walked to the end of the search, whether or not a line was rewritten
  };

  /// Opens the file at workBagPath for reading and writing in binary mode; false when it
  /// does not exist or cannot be opened.
  bool Open(std::string_view workBagPath);
  /// Walks the site lines after the header and count (count lines, or to the end when the
  /// count is negative); at the first whose code equals site's code, exactly (case-sensitive),
  /// writes site's bag number into that line in place (same length, nothing else in the file
  /// moves) and stops. Closes the file in every case.
  Result RewriteSiteLine(const Bag& site);
  /// Closes the file without writing (for a stop between Open and RewriteSiteLine).
  void Close();

private:
  std::optional<UpdateFile> file_;
};
