#include "capture/CaptureWorkflow.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "capture/ServerStore.h"
#include "capture/SiteCodeText.h"
#include "refdata/EntryLine.h"
#include "refdata/TextUtils.h"
#include "settings/SettingsFile.h"

namespace {

using Icon = WorkflowUser::Icon;
using Buttons = WorkflowUser::Buttons;
using Answer = WorkflowUser::Answer;

std::string ConfirmationText(long bagNumber) {
  char text[80];
  std::snprintf(text, sizeof text, "Save data for bag number:\n%5ld\nClick OK to save data",
                bagNumber);
  return text;
}

// A rewrite that changes nothing before the bag number's columns: a line too short to have
// them ("1      OTPT Otter Point 1998") would otherwise have its name's digits replaced.
bool SameBeforeBagColumns(const std::string& line, const char* was, std::int32_t nameWidth) {
  const std::size_t columns = static_cast<std::size_t>(Bag::kNameColumn + nameWidth);
  return line.compare(0, columns, std::string(was).substr(0, columns)) == 0;
}

std::string RegionNotOpenText(const std::string& region) {
  return "Region " + region + " is not open\nData not saved";
}

// Who runs the program, as the server's runs name them: the login's name, else the
// environment's.
std::string LoginName() {
  if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr) {
    return entry->pw_name;
  }
  for (const char* variable : {"LOGNAME", "USER"}) {
    if (const char* name = std::getenv(variable); name != nullptr && *name != '\0') return name;
  }
  return std::to_string(geteuid());
}

std::string HostName() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

}  // namespace

CaptureWorkflow::CaptureWorkflow(WorkflowUser& user, std::string profilePath,
                                 std::int32_t nameWidth)
    : user_(user),
      profilePath_(std::move(profilePath)),
      nameWidth_(nameWidth),
      store_(MakeStore(region_)),
      files_(dynamic_cast<FileStore*>(store_.get())) {}

std::string CaptureWorkflow::RegionName() const { return SkipBlanks(region_.Name().c_str()); }

bool CaptureWorkflow::ApplyRegion(const char* line) {
  if (line == nullptr || *line == '\0') return false;
  region_.Parse(line, nameWidth_);
  site_.Parse("", nameWidth_);
  return true;
}

void CaptureWorkflow::ApplySite(const char* line) {
  site_.Parse(line, nameWidth_);
  selection_.SiteNo = site_.Number();
  CheckBagNumbersInUse();
  space_.Parse("", nameWidth_);
}

void CaptureWorkflow::ApplySpace(const char* line) {
  space_.Parse(line, nameWidth_);
  selection_.SpaceNo = space_.Number();
}

std::string CaptureWorkflow::RegionFilePath(std::string_view name) const {
  return ::RegionFilePath(region_, name);
}

void CaptureWorkflow::EndFatally() {
  discardChanges_ = true;
  cancelled_ = true;
  endedFatally_ = true;
}

void CaptureWorkflow::EndWith(std::string_view message) {
  user_.FatalError(message);
  EndFatally();
}

void CaptureWorkflow::Tell(std::string_view text, std::string_view caption, Icon icon) {
  user_.Ask(text, caption, icon, Buttons::Ok);
}

void CaptureWorkflow::SetSiteBagNumber(std::int32_t bagNumber) {
  // The line is what a change of site gives back and the chooser finds again: it must carry
  // the number the site has reached, not the one it was read with.
  site_.SetBagNumber(bagNumber);
  std::string line = site_.Line();
  site_.WriteBagNumber(line.data());
  // A line whose number is not where its columns are (which no save can advance) would have
  // other digits overwritten, its code or its number: it stays as read.
  Bag written;
  written.Parse(line.c_str(), nameWidth_);
  if (written.Number() != site_.Number() || std::strcmp(written.Code(), site_.Code()) != 0 ||
      written.BagNumber() != bagNumber || !SameBeforeBagColumns(line, site_.Line(), nameWidth_)) {
    return;
  }
  site_ = written;
}

// ---- Working copies ----

std::string CaptureWorkflow::SharedConnection(const Region& region) const {
  if (*region.Code() == '\0') return std::string();
  return SettingsFile(profilePath_).ReadSharedConnection(region.Code());
}

std::unique_ptr<EntryStore> CaptureWorkflow::MakeStore(const Region& region) {
  storeConnection_ = SharedConnection(region);
  storeRegion_ = region.Code();
  if (storeConnection_.empty()) return std::make_unique<FileStore>(storeUser_, region, nameWidth_);
  return std::make_unique<ServerStore>(
      storeUser_, ServerStoreSetup{storeConnection_, storeRegion_, LoginName(), HostName()});
}

void CaptureWorkflow::FitStore() {
  // A FileStore follows the current region; a server's store is its region's alone.
  const std::string connection = SharedConnection(region_);
  if (connection == storeConnection_ && (connection.empty() || storeRegion_ == region_.Code())) {
    return;
  }
  store_ = MakeStore(region_);
  files_ = dynamic_cast<FileStore*>(store_.get());
  server_ = dynamic_cast<ServerStore*>(store_.get());
}

// A store that is not the region's files has no working copies to name.
const std::string& CaptureWorkflow::WorkBasePath() const {
  static const std::string none;
  return files_ ? files_->WorkBasePath() : none;
}

const std::string& CaptureWorkflow::WorkBagPath() const {
  static const std::string none;
  return files_ ? files_->WorkBagPath() : none;
}

std::int64_t CaptureWorkflow::RunStart() const { return files_ ? files_->RunStart() : 0; }

void CaptureWorkflow::AbandonRegion() {
  if (files_) files_->Abandon();
}

bool CaptureWorkflow::OpenWorkingFiles() {
  discardChanges_ = false;
  FitStore();
  const RunOpened opened = store_->OpenRun();
  regionRefused_ = opened == RunOpened::Refused;
  if (opened != RunOpened::Made) return false;
  return store_->OfferBack();
}

void CaptureWorkflow::ReportCopiesFailed() { store_->ReportNotReady(); }

bool CaptureWorkflow::LoadBagNumbersInUse() {
  bagNumbersInUse_.reset();
  bagNumbersInUse_ = store_->NumbersInUse();
  return bagNumbersInUse_.has_value();
}

bool CaptureWorkflow::AskSaveChanges() {
  if (!EntrySaved()) return true;
  switch (user_.Ask("Save changes to the data base?", "Save changes?", Icon::Question,
                    Buttons::YesNoCancel)) {
    case Answer::Yes:
      discardChanges_ = false;
      return true;
    case Answer::No:
      discardChanges_ = true;
      return true;
    default:
      return false;
  }
}

RunEnd CaptureWorkflow::HowRunEnds() const {
  if (cancelled_) return RunEnd::Discard;
  if (discardChanges_) return RunEnd::Drop;
  return EntrySaved() ? RunEnd::Keep : RunEnd::Discard;
}

CaptureWorkflow::Closed CaptureWorkflow::CloseWorkingFiles() {
  const Operation running(*this);
  return store_->EndRun(HowRunEnds());
}

CaptureWorkflow::Closed CaptureWorkflow::GiveUpRegion() {
  if (EntrySaved() && !AskSaveChanges()) discardChanges_ = true;
  return CloseWorkingFiles();
}

// ---- Saving ----

const char* CaptureWorkflow::FailedCheck() const {
  if (selection_.SiteNo == 0) return "No site selected\n(how did you manage that?)\nData not saved";
  if (site_.BagNumber() == 0) return "Bag number = 0!\n(how did you manage that?)\nData not saved";
  // A site chosen anew empties the space, and the context list still holds the old space's
  // contexts: the entry would name no space, with another space's number and context.
  if (space_.Code()[0] == '\0') return "No space selected\nData not saved";
  // A box without a current item gives a negative tag.
  if (selection_.LayerNo <= 0) return "No layer selected\nData not saved";
  if (selection_.FishNo <= 0) return "No fish eh?\nData not saved";
  if (selection_.BoneNo <= 0) return "Please select a nice juicy bone\nData not saved";
  if (selection_.BonesCount == 0) return "No bones in a bag is just silly!\nData not saved";
  return nullptr;
}

bool CaptureWorkflow::SaveEntry() {
  const Operation running(*this);
  // A run that ended fatally takes nothing more, whatever window is still there.
  if (endedFatally_) return false;
  // Without the region no check below has anything to check.
  if (regionRefused_) {
    user_.ReportError(RegionNotOpenText(RegionName()));
    return false;
  }
  if (const char* failure = FailedCheck()) {
    user_.ReportError(failure);
    return false;
  }
  if (SiteFull()) {
    user_.ReportError("No bag numbers left for site " + SiteCodeText(site_.Code()) +
                      "\nData not saved");
    return false;
  }
  // A copy cut short (a full disk, a read error) would take the entry and, on Yes, replace the
  // real file with less than it held. The user is told again before labelling a bag.
  if (!store_->Ready()) {
    store_->ReportNotReady();
    return false;
  }
  if (!store_->StillOurs(Unsure::Refuses)) return false;
  // The site's next number must be known to fit its line before a bag is labelled with this
  // one: an entry whose counter cannot move would see its number given again.
  const std::optional<std::int32_t> bagNumber = store_->TakeBagNumber(site_);
  numberTaken_ = bagNumber.has_value();
  if (!bagNumber) return false;
  // Another workstation may have taken the number shown: the display shows the one taken.
  if (server_ && *bagNumber != site_.BagNumber()) {
    SetSiteBagNumber(*bagNumber);
    user_.BagNumberChanged();
  }
  if (user_.Ask(ConfirmationText(*bagNumber), "Lable bag now", Icon::Information,
                Buttons::OkCancel) != Answer::Ok) {
    ReturnBagNumber(*bagNumber);
    return false;
  }
  // Another program may have taken the region over while the question was open: its copies
  // now stand under the working names, and its numbers are the ones given.
  if (!store_->StillOurs(Unsure::Passes)) {
    ReturnBagNumber(*bagNumber);
    return false;
  }
  EntryLine entry;
  entry.spaceCode = space_.Code();
  entry.spaceNumber = selection_.SpaceNo;
  entry.layerNumber = selection_.LayerNo;
  entry.boneNumber = selection_.BoneNo;
  entry.bonesCount = selection_.BonesCount;
  entry.taxonNumber = selection_.FishNo;
  entry.bagNumber = *bagNumber;
  const std::string line = FormatEntryLine(entry);
  if (!store_->AddEntry(line)) {
    numberTaken_ = false;
    return false;
  }
  if (bagNumbersInUse_) bagNumbersInUse_->NoteLine(line);
  lastEntryLine_ = line;
  return true;
}

void CaptureWorkflow::ReturnBagNumber(std::int32_t bagNumber) {
  store_->ReturnBagNumber(bagNumber);
  numberTaken_ = false;
  FollowServerCounter();
}

bool CaptureWorkflow::TakeInCounterMoves() {
  // A save on its way shows the number it took until it has ended.
  if (!server_ || InOperation() || !server_->CountersMoved()) return false;
  return FollowServerCounter();
}

int CaptureWorkflow::CounterSocket() const { return server_ ? server_->Socket() : -1; }

bool CaptureWorkflow::FollowServerCounter() {
  if (!server_ || !store_->Ready() || *site_.Line() == '\0') return false;
  const std::optional<std::int32_t> counter = store_->Counter(site_);
  if (!counter || *counter <= 0 || *counter == site_.BagNumber()) return false;
  SetSiteBagNumber(*counter);
  user_.BagNumberChanged();
  return true;
}

bool CaptureWorkflow::AdvanceBagNumber() {
  const Operation running(*this);
  if (site_.BagNumber() == 0) return false;
  if (!numberTaken_ && !store_->TakeBagNumber(site_)) return false;
  numberTaken_ = false;
  Bag next = site_;
  next.NextBagNumber();
  SetSiteBagNumber(next.BagNumber());
  // On a server, the site's next number there: past the takes of other workstations meanwhile.
  if (!FollowServerCounter()) user_.BagNumberChanged();
  return store_->AdvanceCounter(site_);
}

void CaptureWorkflow::ReportBagLineRefused(std::string_view siteCode, std::int64_t lineNumber) {
  if (files_) files_->ReportBagLineRefused(siteCode, lineNumber);
}

bool CaptureWorkflow::SiteFull() const {
  if (site_.BagNumber() > Bag::kLastBagNumber) return true;
  return bagNumbersInUse_ && bagNumbersInUse_->Highest(site_.Code()) >= Bag::kLastBagNumber;
}

void CaptureWorkflow::CheckBagNumbersInUse() {
  if (!bagNumbersInUse_ || !store_->Ready() || *site_.Line() == '\0') return;
  // The store holds this run's counter; the line applied may be the real BAG.DAT's (start-up,
  // a change of region), which a move past numbers in use has left behind.
  const std::optional<std::int32_t> held = store_->Counter(site_);
  // The server's counter is the site's, whatever the line read from BAG.DAT says.
  const bool shared = server_ && held.value_or(0) > 0;
  SetSiteBagNumber(shared ? *held : std::max(site_.BagNumber(), held.value_or(0)));
  const std::int32_t highest = bagNumbersInUse_->Highest(site_.Code());
  if (highest <= 0 || site_.BagNumber() > highest) return;
  // A full site says so in its display; a save then says why it is refused.
  const std::int32_t next = std::min(highest, Bag::kLastBagNumber - 1) + 1;
  if (highest < Bag::kLastBagNumber) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Bag numbers up to %ld are already used for site %s.\nThe next bag will be %ld.",
                  static_cast<long>(highest), SiteCodeText(site_.Code()).c_str(),
                  static_cast<long>(next));
    Tell(text, "Bag numbers in use", Icon::Information);
  }
  // The form never offers a used number, even when the store cannot take the new one: the
  // next save composes its line from this number and reports the store's fault then.
  SetSiteBagNumber(next);
  store_->RaiseCounter(site_, next);
}

// ---- This run's entries ----

bool CaptureWorkflow::ReplaceEntryLine(std::int64_t offset, std::string_view oldLine,
                                       std::string_view newLine) {
  return CorrectEntry({offset, 0, std::string(oldLine)}, newLine);
}

bool CaptureWorkflow::RemoveEntryLine(std::int64_t offset, std::string_view line) {
  return RemoveEntry({offset, 0, std::string(line)});
}

bool CaptureWorkflow::CorrectEntry(const StoredEntry& entry, std::string_view newLine) {
  if (!store_->StillOurs(Unsure::Refuses)) return false;
  return store_->CorrectEntry(entry, newLine);
}

bool CaptureWorkflow::RemoveEntry(const StoredEntry& entry) {
  if (!store_->StillOurs(Unsure::Refuses)) return false;
  if (!store_->RemoveEntry(entry)) return false;
  GiveBackBagNumber(entry.line);
  // The site may have been full only through the removed number.
  user_.BagNumberChanged();
  return true;
}

void CaptureWorkflow::GiveBackBagNumber(std::string_view removedLine) {
  // The numbers in use must not keep the removed one: the site would be moved past it again.
  if (!LoadBagNumbersInUse()) return;
  const GivenBack back = store_->GiveBackBagNumber(removedLine, *bagNumbersInUse_);
  if (back.result != GivenBack::Result::Given) return;
  if (site_.Number() == back.site.number && back.site.code == site_.Code()) {
    SetSiteBagNumber(back.bagNumber);
    user_.BagNumberChanged();
  }
}
