#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile/ProfileStore.h"
#include "settings/Settings.h"

/// The remembered values in the settings profile: how they are read at start-up and written
/// back. Only the section "Fishes" is ever written, and of it only the keys named below.
class SettingsFile {
 public:
  /// The profile at profilePath (beside the executable; the caller finds it).
  explicit SettingsFile(std::string profilePath);

  /// "NameWidth" of "Fishes"; 40 when missing or empty. Never written.
  std::int32_t ReadNameWidth() const;

  /// The libpq connection string of region code's key in "Shared" (the key matched as every
  /// profile key is); empty when the region has none: its entries are in its files.
  std::string ReadSharedConnection(std::string_view code) const;

  /// Everything else the profile remembers. The region: "LastRegion" (default "PAC") joined by
  /// "=" to that code's value in "Regions" (empty when missing), cut to 999 characters in all.
  /// The colours: the numbers of "BagColour", separated by runs of commas and blanks, each
  /// taken as its low 8 bits, the defaults standing for numbers not given; a missing or empty
  /// "BagColour" is written back as the default text (a failed write goes unnoticed). The Last*
  /// numbers default to 0. "Institution" and "Laboratory" as they stand, at most 255 bytes each
  /// (the form's text limit), empty when missing. Always succeeds: a missing profile gives the
  /// defaults.
  Settings Read() const;

  /// Writes, in this order, "LastRegion" = RegionCode, "LastSite", "LastSpace", "LastLayer",
  /// "LastFish", "LastBone" as decimal text and "LastBones" = the first 79 bytes of BonesText.
  /// Every write is tried; true when all of them succeeded.
  bool Write(const Settings& settings) const;

 private:
  ProfileStore store_;
};
