// Filling the form's lists and displays from the region's reference files. Every run reopens
// and rereads its files from the start: the lab edits them between runs, and nothing is cached.
#include "capture/TDlgClient.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "refdata/FileMessages.h"
#include "refdata/ReadingRules.h"
#include "refdata/SiteWalk.h"
#include "refdata/SpaceWalk.h"

namespace {

std::string CouldNotFind(const std::string& path) { return std::string(kCouldNotFindFile) + "\n" + path; }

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
    TextReader taxa = OpenRegionFile("FISH.DAT");
    if (!taxa.IsOpen()) {
      FatalError(CouldNotFind(RegionFilePath("FISH.DAT")));
      return false;
    }
    FishCombo.ClearList();
    const std::int32_t count = ReadRecordCount(taxa);
    FishCombo.ReserveList(count, Flow.NameWidth());
    WalkItems<Fish>(taxa, ReadingRule::A, count, Flow.NameWidth(), [&](const Fish& fish) {
      if (AddRecord(FishCombo, fish, chosen.FishNo)) Flow.SetFamilyNo(fish.FamilyNumber());
      return Walk::Continue;
    });
  }
  {
    TextReader bones = OpenRegionFile("ANAT.DAT");
    if (!bones.IsOpen()) {
      FatalError(CouldNotFind(RegionFilePath("ANAT.DAT")));
      return false;
    }
    BoneCombo.ClearList();
    const std::int32_t count = ReadRecordCount(bones);
    BoneCombo.ReserveList(count, Flow.NameWidth());
    WalkItems<Bone>(bones, ReadingRule::A, count, Flow.NameWidth(), [&](const Bone& bone) {
      AddRecord(BoneCombo, bone, chosen.BoneNo);
      return Walk::Continue;
    });
  }
  {
    TextReader sites = OpenRegionFile("BAG.DAT");
    if (!sites.IsOpen()) {
      FatalError(std::string(kUnableToFindBagFile) + "\n" + RegionFilePath("BAG.DAT"));
      return false;
    }
    const std::int32_t count = ReadRecordCount(sites);
    if (count == 0) {
      FatalError(kBagFileBadFormat);
      return false;
    }
    WalkSites(sites, count, Flow.NameWidth(), SiteLine::Stripped, [&](const Bag& site, char* line) {
      if (site.Number() != chosen.SiteNo) return Walk::Continue;
      ApplySite(line);
      return Walk::Stop;
    });
  }
  {
    TextReader spaces = OpenRegionFile("EQUIV.DAT");
    if (!spaces.IsOpen()) {
      FatalError(std::string(kUnableToFindSpaceFile) + "\n" + RegionFilePath("EQUIV.DAT"));
      return false;
    }
    const std::int32_t count = ReadRecordCount(spaces);
    if (count == 0) {
      FatalError(kSpaceFileBadFormat);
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
  {
    TextReader taxa = OpenRegionFile("FISH.DAT");
    if (!taxa.IsOpen()) {
      FatalError(CouldNotFind(RegionFilePath("FISH.DAT")));
      return false;
    }
    WalkItems<Fish>(taxa, ReadingRule::A, ReadRecordCount(taxa), Flow.NameWidth(), [&](const Fish& fish) {
      if (fish.Number() != fishNo) return Walk::Continue;
      Flow.SetFamilyNo(fish.FamilyNumber());
      return Walk::Stop;
    });
  }
  {
    TextReader families = OpenRegionFile("TAX.DAT");
    if (!families.IsOpen()) {
      FatalError(CouldNotFind(RegionFilePath("TAX.DAT")));
      return false;
    }
    WalkItems<Family>(families, ReadingRule::A, ReadRecordCount(families), Flow.NameWidth(),
                      [&](const Family& family) {
                        if (family.Number() != Flow.FamilyNo()) return Walk::Continue;
                        FamilyText.SetText(family.Name());
                        Flow.SetCatchMethodNo(family.CatchMethodNumber());
                        return Walk::Stop;
                      });
  }
  {
    TextReader methods = OpenRegionFile("CATCH.DAT");
    if (!methods.IsOpen()) {
      FatalError(CouldNotFind(RegionFilePath("CATCH.DAT")));
      return false;
    }
    WalkItems<CatchMethod>(methods, ReadingRule::A, ReadRecordCount(methods), Flow.NameWidth(),
                           [&](const CatchMethod& method) {
                             if (method.Number() != Flow.CatchMethodNo()) return Walk::Continue;
                             CatchText.SetText(method.Name());
                             return Walk::Stop;
                           });
  }
  return true;
}

bool TDlgClient::LoadLayers() {
  TextReader spaces = OpenRegionFile("EQUIV.DAT");
  if (!spaces.IsOpen()) {
    FatalError(CouldNotFind(RegionFilePath("EQUIV.DAT")));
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
