#include "capture/TDlgClient.h"

#include <QTimer>
#include <string>
#include <utility>

#include "platform/files/ExecutablePath.h"
#include "platform/ui/MessageBox.h"
#include "refdata/NameWidth.h"
#include "refdata/RegionFile.h"
#include "refdata/TextUtils.h"
#include "resources/Resources.h"
#include "settings/SettingsFile.h"

namespace {

/// Texts of ReportError and FatalError are at most this many bytes, prefix included; the end
/// of a longer message is cut off (the message box never shows more).
constexpr size_t kMessageLimit = 299;

constexpr int kTextLimit = 255;  // static texts and the bones box
constexpr int kComboTextLimit = 200;

/// The profile beside the executable: the executable's directory and "BONARIX.RUV", whatever
/// the executable is called. Without a known path, the current directory.
std::string ProfileBeside(const std::string& executable) {
  const size_t slash = executable.rfind('/');
  const std::string directory =
      slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
  return directory + "BONARIX.RUV";
}

/// The NameWidth of the profile beside the executable, read before any reference file: every
/// record's columns depend on it.
std::int32_t NameWidthBeside(const std::string& executable) {
  return SettingsFile(ProfileBeside(executable)).ReadNameWidth();
}

// The prefix counts towards the limit: "Error: " takes 7 bytes and leaves 292 for the message.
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
      InstitutionText(this, IdInstitutionText, kTextLimit),
      LaboratoryText(this, IdLaboratoryText, kTextLimit),
      LayerCombo(this, IdLayerCombo, kComboTextLimit),
      FishCombo(this, IdFishCombo, kComboTextLimit),
      BoneCombo(this, IdBoneCombo, kComboTextLimit),
      BonesEdit(this, IdBonesEdit, kTextLimit),
      Flow(*this, ProfileBeside(ExecutablePath()), NameWidthBeside(ExecutablePath())) {
  WireEvents();
  WireSaving();
  WireChoosers();
}

void TDlgClient::SetCommand(int id, Notify what, std::function<void()> handler) {
  SetCommandHandler(id, what, [this, handler = std::move(handler)] { RunCommand(handler); });
}

void TDlgClient::RunCommand(const std::function<void()>& command) {
  ++CommandDepth;
  command();
  --CommandDepth;
  // Only here: a close from inside would run the close query, and read the controls into the
  // workflow, while the operation that met the fatal end is still on its way out.
  if (CommandDepth == 0 && Flow.EndedFatally() && IsWindow()) CloseNow(0);
}

void TDlgClient::WireEvents() {
  for (int id = IdBones1; id <= IdBones9; ++id) {
    const std::string digit(1, static_cast<char>('1' + (id - IdBones1)));
    SetCommand(id, Notify::Clicked, [this, digit] { SetBonesFromButton(digit); });
  }
  SetCommand(IdBones10, Notify::Clicked, [this] { SetBonesFromButton("10"); });
  SetCommand(IdExit, Notify::Clicked, [this] { CloseWindow(0); });
  SetCommand(IdReviewEntries, Notify::Clicked, [this] { ReviewEntries(); });
  SetCommand(IdFishCombo, Notify::SelChange, [this] {
    Selection selection = Flow.Selected();
    selection.FishNo = FishCombo.GetTag();
    Flow.Select(selection);
    ShowTaxonDetails();
  });
}

void TDlgClient::SetBonesFromButton(std::string_view text) {
  // The end lies far beyond the box's text limit, so the whole content is selected and Insert
  // replaces it instead of adding to it.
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
  Flow.EndFatally();
  // Never while the workflow is on its way out of the operation that met the end (a close
  // query from the frame is one): whoever called it closes the form once it has returned.
  if (CommandDepth == 0 && !Flow.InOperation()) CloseNow(0);
}

WorkflowUser::Answer TDlgClient::Ask(std::string_view text, std::string_view caption, Icon icon,
                                     Buttons buttons) {
  int style = 0;
  switch (icon) {
    case Icon::Information:
      style = MbStyle::IconInformation;
      break;
    case Icon::Exclamation:
      style = MbStyle::IconExclamation;
      break;
    case Icon::Question:
      style = MbStyle::IconQuestion;
      break;
  }
  switch (buttons) {
    case Buttons::Ok:
      style |= MbStyle::Ok;
      break;
    case Buttons::OkCancel:
      style |= MbStyle::OkCancel;
      break;
    case Buttons::YesNo:
      style |= MbStyle::YesNo;
      break;
    case Buttons::YesNoDefaultNo:
      style |= MbStyle::YesNo | MbStyle::DefButton2;
      break;
    case Buttons::YesNoCancel:
      style |= MbStyle::YesNoCancel;
      break;
  }
  switch (AskUser(text, caption, style)) {
    case MbResult::Ok:
      return Answer::Ok;
    case MbResult::Yes:
      return Answer::Yes;
    case MbResult::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

void TDlgClient::ApplyRegion(const char* line) {
  // A line the workflow does not accept leaves all displays untouched.
  if (!Flow.ApplyRegion(line)) return;
  RegionText.SetText(Flow.RegionName());
  BagText.SetText("");
  SiteCode.SetText("");
  SiteText.SetText("");
  SpaceText.SetText("");
  SpaceCode.SetText("");
}

void TDlgClient::ApplySite(const char* line) {
  Flow.ApplySite(line);
  SiteText.SetText(SkipBlanks(Flow.CurSite().Name().c_str()));
  SiteCode.SetText(SkipBlanks(Flow.CurSite().Code()));
  // Must follow Flow.ApplySite, which may move the site's counter past numbers already in use.
  ShowBagNumber();
  SpaceText.SetText("");
  SpaceCode.SetText("");
}

void TDlgClient::ApplySpace(const char* line) {
  Flow.ApplySpace(line);
  SpaceText.SetText(SkipBlanks(Flow.CurSpace().FullName()));
  SpaceCode.SetText(SkipBlanks(Flow.CurSpace().Code()));
  // Comes last because the context list is chosen by the code of the space that Flow now holds.
  // LoadLayers reports its own failure, so its result is not passed on.
  LoadLayers();
}

std::string TDlgClient::RegionFilePath(std::string_view name) const {
  return Flow.RegionFilePath(name);
}

TextReader TDlgClient::OpenRegionFile(std::string_view name) const {
  return TextReader(RegionFilePath(name));
}

std::string TDlgClient::GetWorkBagPath() const {
  // The site chooser lists the sites of the file that holds their counters.
  const std::string& copy = Flow.WorkBagPath();
  if (!copy.empty() || !Flow.Shared()) return copy;
  return RegionFilePath(FileName(RegionFile::Sites));
}

std::string TDlgClient::GetCurSiteCode() const { return Flow.CurSite().Code(); }

std::string TDlgClient::GetProfilePath() const { return Flow.ProfilePath(); }

std::int32_t TDlgClient::GetNameWidth() const { return Flow.NameWidth(); }

void TDlgClient::ShowBagNumber() {
  // A full site shows the word in place of its counter, which may already be past the last number.
  BagText.SetText(Flow.SiteFull() ? std::string("full") : NumberText(Flow.CurSite().BagNumber()));
}
