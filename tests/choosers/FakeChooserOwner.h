#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "choosers/ChooserOwner.h"
#include "platform/files/TextReader.h"
#include "platform/ui/TWindow.h"
#include "refdata/NameWidth.h"
#include "tests/support/RegionFixture.h"

/// The capture form as the choosers see it: a window that is a ChooserOwner and records what it
/// is handed. Without a region its paths are empty.
class FakeChooserOwner : public TWindow, public ChooserOwner {
 public:
  FakeChooserOwner() : TWindow(nullptr) {}
  /// The region's files and profile are those of region.
  explicit FakeChooserOwner(const RegionFixture& region)
      : TWindow(nullptr), FilesPrefix(region.FilePath("")), ProfilePath(region.ProfilePath()) {}

  void ApplyRegion(const char* line) override { Applied.push_back("region:" + std::string(line)); }
  void ApplySite(const char* line) override { Applied.push_back("site:" + std::string(line)); }
  void ApplySpace(const char* line) override { Applied.push_back("space:" + std::string(line)); }
  std::string GetWorkBagPath() const override { return WorkBagPath; }
  std::string RegionFilePath(std::string_view name) const override {
    if (FilesPrefix.empty()) return std::string();
    return FilesPrefix + std::string(name);
  }
  TextReader OpenRegionFile(std::string_view name) const override {
    return TextReader(RegionFilePath(name));
  }
  std::string GetCurSiteCode() const override { return SiteCode; }
  void ReportError(std::string_view message) override { Errors.emplace_back(message); }
  std::string GetProfilePath() const override { return ProfilePath; }
  std::int32_t GetNameWidth() const override { return kDefaultNameWidth; }

  /// What GetWorkBagPath and GetCurSiteCode give.
  std::string WorkBagPath;
  std::string SiteCode;
  /// Each line applied, after "region:", "site:" or "space:".
  std::vector<std::string> Applied;
  /// Each message reported.
  std::vector<std::string> Errors;

 private:
  std::string FilesPrefix;  // the data directory and the region's code
  std::string ProfilePath;
};
