#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ArgumentList.h"

/// Where one region's files are, found the way the program finds them: the region's directory
/// (as a profile's [Regions] line gives it, ending in its own separator), the region code, and
/// the width of the name column of its reference files.
class RegionFiles {
 public:
  RegionFiles(std::string directory, std::string code, std::int32_t nameWidth);

  /// directory + code + fileName, with nothing put in between, as the path to open (`\` accepted,
  /// names matched without regard to case).
  std::string Path(std::string_view fileName) const;
  /// The directory as given (may be empty: the current directory).
  const std::string& Directory() const { return directory_; }
  /// The region code (1 to 3 characters).
  const std::string& Code() const { return code_; }
  /// The width of the name column.
  std::int32_t NameWidth() const { return nameWidth_; }
  /// True when the directory is not empty and does not end in `/` or `\`, so that its last
  /// component and the file names run together.
  bool DirectoryLacksSeparator() const;
  /// " (the directory ... does not end in a path separator ...)" when it does not; "" otherwise.
  std::string SeparatorHint() const;
  /// Why path could not be opened (errorNumber an errno), for the user, with a hint when the
  /// directory lacks its separator.
  std::string OpenFailure(const std::string& path, int errorNumber) const;

 private:
  std::string directory_;
  std::string code_;
  std::int32_t nameWidth_;
};

/// The region a command line names, or why it names none.
struct RegionLookup {
  /// The region; empty when error is set.
  std::optional<RegionFiles> region;
  /// A usage or profile fault, for the user; empty on success.
  std::string error;
  /// Things noticed on the way that the user should know (a region key cut to its code).
  std::vector<std::string> notes;
  /// Set when the profile's NameWidth is not a whole number: the line of the profile that holds
  /// it (0 when not found) and what the program makes of it. The region's NameWidth is then the
  /// program's reading of it, which cannot be trusted.
  struct ProfileFault {
    std::int64_t line = 0;
    std::string text;
  };
  std::optional<ProfileFault> nameWidthFault;
  /// The region's connection string in the profile's [Shared] section (its code looked up
  /// without regard to case), when the region lives on a database server; only with --profile.
  std::optional<std::string> sharedConnection;
  /// How many operands the region took (the rest belong to the tool).
  std::size_t operandsUsed = 0;
};

/// Reads "DIRECTORY CODE" (name width from --name-width, default 40) or "--profile FILE CODE"
/// (the code looked up in the profile's [Regions] section without regard to case, the name width
/// from its [Fishes] NameWidth, default 40; a relative directory counts from the profile's own
/// directory, where the program runs). A code on its own has 1 to 3 characters and no `=`.
RegionLookup LocateRegion(const ArgumentList& arguments);

/// Every region of the profile given with --profile, in the order of its [Regions] section, each
/// as LocateRegion finds it (a key that differs from another only in case is left out); a
/// single lookup with error set when there is no profile or it names no region.
std::vector<RegionLookup> LocateAllRegions(const ArgumentList& arguments);
