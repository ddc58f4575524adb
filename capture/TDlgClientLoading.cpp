// Filling the form's lists and displays from the region's reference files. Every run reopens
// and rereads its files from the start: the lab edits them between runs, and nothing is cached.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "capture/TDlgClient.h"
#include "refdata/FileMessages.h"
#include "refdata/ReadingRules.h"
#include "refdata/RegionCatalogue.h"
#include "refdata/RegionFile.h"
#include "refdata/SiteWalk.h"
#include "refdata/SpaceWalk.h"

namespace {

/// A "find" message with the path that follows it on a line of its own.
std::string MissingText(const char* message, const std::string& path) {
  return std::string(message) + "\n" + path;
}

/// Tells the form that file cannot be opened, in the words of its lists' load; always false.
bool ReportMissing(TDlgClient& form, RegionFile file) {
  form.FatalError(MissingText(KindOf(file).missingMessage, form.RegionFilePath(FileName(file))));
  return false;
}

/// Adds one record's item to box and, when it is the remembered one, selects it right away, so
/// the search sees only this item and those before it; whether it was the remembered one. The
/// name goes from the record's line into the box's one buffer without a copy of its own, and
/// the number is read once.
template <class Record>
bool AddRecord(TTaggedCombo& box, const Record& record, std::int32_t remembered) {
  const std::string_view name = record.NameView();
  const std::int32_t number = record.Number();
  box.AddTagged(name, number);
  if (number != remembered) return false;
  // The search is for the name without its leading blanks and tabs.
  const std::size_t first = name.find_first_not_of(" \t");
  box.SelectText(first == std::string_view::npos ? std::string_view() : name.substr(first));
  return true;
}

}  // namespace

bool TDlgClient::LoadLists() {
  const Selection& chosen = Flow.Selected();
  {
    TextReader taxa = OpenRegionFile(FileName(RegionFile::Taxa));
    if (!taxa.IsOpen()) return ReportMissing(*this, RegionFile::Taxa);
    FishCombo.ClearList();
    const std::int32_t count = ReadRecordCount(taxa);
    FishCombo.ReserveList(count, Flow.NameWidth());
    WalkCatalogue<Fish>(taxa, count, Flow.NameWidth(), [&](const Fish& fish) {
      if (AddRecord(FishCombo, fish, chosen.FishNo)) Flow.SetFamilyNo(fish.FamilyNumber());
      return Walk::Continue;
    });
  }
  {
    TextReader bones = OpenRegionFile(FileName(RegionFile::Bones));
    if (!bones.IsOpen()) return ReportMissing(*this, RegionFile::Bones);
    BoneCombo.ClearList();
    const std::int32_t count = ReadRecordCount(bones);
    BoneCombo.ReserveList(count, Flow.NameWidth());
    WalkCatalogue<Bone>(bones, count, Flow.NameWidth(), [&](const Bone& bone) {
      AddRecord(BoneCombo, bone, chosen.BoneNo);
      return Walk::Continue;
    });
  }
  {
    TextReader sites = OpenRegionFile(FileName(RegionFile::Sites));
    if (!sites.IsOpen()) return ReportMissing(*this, RegionFile::Sites);
    const std::int32_t count = ReadRecordCount(sites);
    if (count == 0) {
      FatalError(KindOf(RegionFile::Sites).emptyMessage);
      return false;
    }
    WalkSites(sites, count, Flow.NameWidth(), SiteLine::Stripped, [&](const Bag& site, char* line) {
      if (site.Number() != chosen.SiteNo) return Walk::Continue;
      ApplySite(line);
      return Walk::Stop;
    });
  }
  {
    TextReader spaces = OpenRegionFile(FileName(RegionFile::Spaces));
    if (!spaces.IsOpen()) return ReportMissing(*this, RegionFile::Spaces);
    const std::int32_t count = ReadRecordCount(spaces);
    if (count == 0) {
      FatalError(KindOf(RegionFile::Spaces).emptyMessage);
      return false;
    }
    // By number alone, whatever site the space's code belongs to.
    WalkSpaces(
        spaces, count, Flow.NameWidth(),
        [&](const Space& space) {
          if (space.Number() != chosen.SpaceNo) return SpaceAction::SkipLayers;
          ApplySpace(space.Line());
          return SpaceAction::Stop;
        },
        [](const Layer&) {});
  }
  return true;
}

bool TDlgClient::ShowTaxonDetails() {
  FamilyText.SetText("");
  CatchText.SetText("");
  const std::int32_t fishNo = Flow.Selected().FishNo;
  if (fishNo == 0) return true;
  // Each file is read only up to the record looked for. A file that cannot be opened ends the
  // look-ups after what the files before it gave; a read that failed ends only that file's data.
  const RegionCatalogue::OpenFile open = [this](std::string_view name) {
    return OpenRegionFile(name);
  };
  bool missing = false;
  const auto first = [&](RegionFile file, std::int32_t number) {
    std::optional<RegionCatalogue::Problem> problem;
    std::optional<NamedItem> found =
        RegionCatalogue::FindFirst(open, Flow.NameWidth(), file, number, &problem);
    missing = problem && problem->kind == RegionCatalogue::Problem::Kind::NotOpened;
    return found;
  };
  const std::optional<NamedItem> taxon = first(RegionFile::Taxa, fishNo);
  if (missing) return ReportMissing(*this, RegionFile::Taxa);
  if (taxon) Flow.SetFamilyNo(taxon->parent);
  const std::optional<NamedItem> family = first(RegionFile::Families, Flow.FamilyNo());
  if (missing) return ReportMissing(*this, RegionFile::Families);
  if (family) {
    FamilyText.SetText(family->name);
    Flow.SetCatchMethodNo(family->parent);
  }
  const std::optional<NamedItem> method = first(RegionFile::Methods, Flow.CatchMethodNo());
  if (missing) return ReportMissing(*this, RegionFile::Methods);
  if (method) CatchText.SetText(method->name);
  return true;
}

bool TDlgClient::LoadLayers() {
  TextReader spaces = OpenRegionFile(FileName(RegionFile::Spaces));
  if (!spaces.IsOpen()) {
    // Not the message of the lists' load: a space's contexts are read again at each change.
    FatalError(MissingText(kCouldNotFindFile, RegionFilePath(FileName(RegionFile::Spaces))));
    return false;
  }
  LayerCombo.ClearList();
  const std::string code = Flow.CurSpace().Code();
  // Every space with an equal code adds its layers, in file order.
  WalkSpaces(
      spaces, ReadRecordCount(spaces), Flow.NameWidth(),
      [&](const Space& space) {
        return code == space.Code() ? SpaceAction::ReadLayers : SpaceAction::SkipLayers;
      },
      [&](const Layer& layer) { AddRecord(LayerCombo, layer, Flow.Selected().LayerNo); });
  return true;
}
