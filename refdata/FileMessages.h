#pragma once

// The program's messages about a region file it cannot read, as the user sees them; the checker
// quotes them, so they are stated here once. A path follows the "find" messages on a line of
// its own.

/// A catalogue file (FISH.DAT, ANAT.DAT, TAX.DAT, CATCH.DAT), or the bag copy at a save, is
/// missing.
inline constexpr const char* kCouldNotFindFile = "couldn't find the file";
/// EQUIV.DAT is missing.
inline constexpr const char* kUnableToFindSpaceFile = "unable to find space file";
/// EQUIV.DAT counts no space.
inline constexpr const char* kSpaceFileBadFormat = "Space data file bad format or empty";
/// BAG.DAT is missing.
inline constexpr const char* kUnableToFindBagFile = "unable to find bag file";
/// BAG.DAT counts no site.
inline constexpr const char* kBagFileBadFormat = "Bag data file bad format or empty";
