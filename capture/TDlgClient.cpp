#include "capture/TDlgClient.h"

#include <string>

#include "platform/files/ExecutablePath.h"
#include "platform/ui/MessageBox.h"
#include "refdata/NameWidth.h"
#include "refdata/TextUtils.h"
#include "resources/Resources.h"
#include "settings/SettingsFile.h"

namespace {

/// Texts of ReportError and FatalError are at most this many bytes, prefix included; the end
/// of a longer message is cut off (the message box never shows more).
constexpr size_t kMessageLimit = 299;

constexpr int kTextLimit = 255;      // static texts and the bones box
constexpr int kComboTextLimit = 200;

/// The profile beside the executable: the executable's directory and "BONARIX.RUV", whatever
/// the executable is called. Without a known path, the current directory.
std::string ProfileBeside(const std::string& executable) {
  const size_t slash = executable.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
  return directory + "BONARIX.RUV";
}

std::string Composed(std::string_view prefix, std::string_view message) {
  std::string text(prefix);
  text.append(message.data(), message.size());
  if (text.size() > kMessageLimit) text.resize(kMessageLimit);
  return text;
}

}  // namespace

TDlgClient::TDlgClient(TWindow* parent, int resourceId)
    : TDialog(parent, DialogResource(resourceId)),
      RegionText(this, IdRegionText),
      SiteText(this, IdSiteText),
      SpaceText(this, IdSpaceText),
      BagText(this, IdBagText),
      SiteCode(this, IdSiteCode, kTextLimit),
      SpaceCode(this, IdSpaceCode, kTextLimit),
      FamilyText(this, IdFamilyText, kTextLimit),
      CatchText(this, IdCatchText, kTextLimit),
      LayerCombo(this, IdLayerCombo, kComboTextLimit),
      FishCombo(this, IdFishCombo, kComboTextLimit),
      BoneCombo(this, IdBoneCombo, kComboTextLimit),
      BonesEdit(this, IdBonesEdit, kTextLimit) {
  ProfilePath = ProfileBeside(ExecutablePath());
  // Before any reference file is read: every record's columns depend on it.
  NameWidth = SettingsFile(ProfilePath).ReadNameWidth();
  WireEvents();
  WireSaving();
  WireChoosers();
}

void TDlgClient::WireEvents() {
  for (int id = IdBones1; id <= IdBones9; ++id) {
    const std::string digit(1, static_cast<char>('1' + (id - IdBones1)));
    SetCommandHandler(id, Notify::Clicked, [this, digit] { SetBonesFromButton(digit); });
  }
  SetCommandHandler(IdBones10, Notify::Clicked, [this] { SetBonesFromButton("10"); });
  SetCommandHandler(IdExit, Notify::Clicked, [this] { CloseWindow(0); });
  SetCommandHandler(IdReviewEntries, Notify::Clicked, [this] { ReviewEntries(); });
  SetCommandHandler(IdFishCombo, Notify::SelChange, [this] {
    FishNo = FishCombo.GetTag();
    ShowTaxonDetails();
  });
}

void TDlgClient::SetBonesFromButton(std::string_view text) {
  BonesEdit.SetSelection(0, 32767);
  BonesEdit.Insert(text);
}

int TDlgClient::AskUser(std::string_view text, std::string_view caption, int style) {
  return ShowMessageBox(this, text, caption, style);
}

void TDlgClient::ReportError(std::string_view message) {
  AskUser(Composed("Error: ", message), "Ouch, that hurt", MbStyle::IconExclamation);
}

void TDlgClient::FatalError(std::string_view message) {
  AskUser(Composed("Closing down because\n", message), "Exiting horribly",
          MbStyle::IconExclamation);
  DiscardChanges = true;
  Cancelled = true;
  CloseWindow(0);
}

void TDlgClient::ApplyRegion(const char* line) {
  if (line == nullptr || *line == '\0') return;
  CurRegion.Parse(line, NameWidth);
  RegionText.SetText(SkipBlanks(CurRegion.Name().c_str()));
  CurSite.Parse("", NameWidth);
  BagText.SetText("");
  SiteCode.SetText("");
  SiteText.SetText("");
  SpaceText.SetText("");
  SpaceCode.SetText("");
}

void TDlgClient::ApplySite(const char* line) {
  CurSite.Parse(line, NameWidth);
  SiteText.SetText(SkipBlanks(CurSite.Name().c_str()));
  SiteCode.SetText(SkipBlanks(CurSite.Code()));
  SiteNo = CurSite.Number();
  CheckBagNumbersInUse();
  ShowBagNumber();
  SpaceText.SetText("");
  SpaceCode.SetText("");
  CurSpace.Parse("", NameWidth);
}

void TDlgClient::ApplySpace(const char* line) {
  CurSpace.Parse(line, NameWidth);
  SpaceText.SetText(SkipBlanks(CurSpace.FullName()));
  SpaceCode.SetText(SkipBlanks(CurSpace.Code()));
  SpaceNo = CurSpace.Number();
  LoadLayers();
}

std::string TDlgClient::RegionFilePath(std::string_view name) const {
  std::string path = CurRegion.Directory();
  path += CurRegion.Code();
  path.append(name.data(), name.size());
  return path;
}

TextReader TDlgClient::OpenRegionFile(std::string_view name) const {
  return TextReader(RegionFilePath(name));
}

std::string TDlgClient::GetWorkBagPath() const { return WorkBagPath; }

std::string TDlgClient::GetCurSiteCode() const { return CurSite.Code(); }

std::string TDlgClient::GetProfilePath() const { return ProfilePath; }

std::int32_t TDlgClient::GetNameWidth() const { return NameWidth; }
