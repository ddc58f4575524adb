#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/TextReader.h"

/// What the region, site and space choosers need of the window that runs them (the capture
/// form). The choosers reach it through ListDialog::GetForm(); the form implements it, so the
/// choosers never depend on the form's own class.
class ChooserOwner {
 public:
  virtual ~ChooserOwner() = default;

  /// Makes a region profile line (code=name,directory) current; an empty line changes nothing.
  virtual void ApplyRegion(const char* line) = 0;
  /// Makes a site line of the bag file (line end removed) current; an empty line means no site.
  virtual void ApplySite(const char* line) = 0;
  /// Makes a space line of EQUIV.DAT (line end removed) current; an empty line means no space.
  virtual void ApplySpace(const char* line) = 0;

  /// The path of the working copy of the region's bag file; empty when there is none.
  virtual std::string GetWorkBagPath() const = 0;
  /// The path of one of the region's data files: its directory, its code and name, with nothing
  /// in between.
  virtual std::string RegionFilePath(std::string_view name) const = 0;
  /// RegionFilePath(name) opened in text mode; see TextReader::IsOpen.
  virtual TextReader OpenRegionFile(std::string_view name) const = 0;
  /// The code of the current site (empty when there is no site).
  virtual std::string GetCurSiteCode() const = 0;
  /// Shows "Error: " and message under the caption "Ouch, that hurt"; the owner goes on.
  virtual void ReportError(std::string_view message) = 0;
  /// The path of the settings profile.
  virtual std::string GetProfilePath() const = 0;
  /// The name width the region's records are read with (the profile's NameWidth).
  virtual std::int32_t GetNameWidth() const = 0;
};
