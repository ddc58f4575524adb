#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/UpdateFile.h"

/// The checked rewrite of one site's bag number in the working bag copy, in two steps so that
/// nothing is written before the rewrite is known to be sound: Open (never creates the file),
/// Prepare (finds the site's line and composes the new one, writing nothing), then Write (or
/// Close to give up). The site's line is the one that carries the site's number and code
/// together; the new line must read back, as the program reads BAG.DAT, as that same site with
/// the new bag number.
class BagFileUpdate {
 public:
  enum class Result {
    OpenFailed,   // the file was not open (Open failed, or Close or Write came before)
    WriteFailed,  // the file could not be read through, or the write or the close failed
    NotFound,     // no site line carries the site's number and code
    Ambiguous,    // two site lines carry the site's number and code
    Misplaced,    // the rewritten line would not read as the site with the new bag number
    Done,         // Prepare: the line is ready to write; Write: written and closed
  };

  /// Opens the file at workBagPath for reading and writing in binary mode; false when it
  /// does not exist or cannot be opened. Its site lines are read with the region's nameWidth.
  bool Open(std::string_view workBagPath, std::int32_t nameWidth);
  /// Once per Open. Walks every site line after the header and count (count lines, or to the end
  /// when the count is negative), finds the one whose site number and code (Bag::Code, exactly) are
  /// siteNumber and siteCode, and composes it with bagNumber in place of its number
  /// (Bag::WriteBagNumber, same length). Writes nothing; the file stays open for Write, except
  /// after OpenFailed or WriteFailed, when it is closed. LineNumber tells which line.
  Result Prepare(std::int32_t siteNumber, std::string_view siteCode, std::int32_t bagNumber);
  /// Writes the line composed by a Prepare that gave Done over the old one (nothing else in
  /// the file moves) and closes the file. Done, WriteFailed, or OpenFailed without a Prepare.
  Result Write();
  /// Closes the file without writing.
  void Close();
  /// True between a Prepare that gave Done and the Write or Close that follows.
  bool IsReady() const { return lineStart_ >= 0; }

  /// The line of the file (from 1: the header) that Prepare's result is about: the site's
  /// line; for Ambiguous the second line of the site; for NotFound the line after the last one
  /// searched. 0 before Prepare.
  std::int64_t LineNumber() const { return lineNumber_; }
  /// The bag number the site's line holds before the rewrite (after Prepare found it).
  std::int32_t OldBagNumber() const { return oldBagNumber_; }

 private:
  std::optional<UpdateFile> file_;
  std::string composed_;  // the site's new line, line end included
  long lineStart_ = -1;   // where the site's line begins; -1 while nothing is ready to write
  std::int64_t lineNumber_ = 0;
  std::int32_t oldBagNumber_ = 0;
  std::int32_t nameWidth_ = 0;
};

/// What RaiseBagNumber did: its result (Done when the counter is now at least the number
/// asked), the line of the site (see BagFileUpdate::LineNumber) and the site's counter after.
struct BagRaise {
  BagFileUpdate::Result result = BagFileUpdate::Result::OpenFailed;
  std::int64_t lineNumber = 0;
  std::int32_t bagNumber = 0;
};

/// Raises the counter of the site (found by its number and its code) in the working bag copy
/// at workBagPath (its site lines read with nameWidth) to atLeast, capped at the last bag number
/// (999999), through the checked rewrite; a counter already there or above is left as it is
/// (nothing written, Done). On any other result nothing was written.
BagRaise RaiseBagNumber(std::string_view workBagPath, std::int32_t nameWidth,
                        std::int32_t siteNumber, std::string_view siteCode, std::int32_t atLeast);
