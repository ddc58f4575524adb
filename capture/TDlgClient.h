#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CaptureWorkflow.h"
#include "capture/WorkflowUser.h"
#include "choosers/ChooserOwner.h"
#include "controls/TColourStatic.h"
#include "controls/TTaggedCombo.h"
#include "labels/LabelSpooler.h"
#include "platform/files/TextReader.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TStatic.h"
#include "refdata/Item.h"
#include "settings/Settings.h"

/// The capture form: the main window's whole client, on which one bag at a time is recorded.
/// Its operations are split by theme:
///   TDlgClient.cpp               construction, helpers, the workflow's questions, number
///                                buttons, Exit, the event table
///   TDlgClientSettings.cpp       ReadSettings, WriteSettings, ReadControls
///   TDlgClientLoading.cpp        LoadLists, ShowTaxonDetails, LoadLayers
///   TDlgClientStartup.cpp        SetupWindow, CloseWindow, Escape, destruction
///   TDlgClientWorkingCopies.cpp  OpenWorkingFiles, CloseWorkingFiles, CanClose
///   TDlgClientSaving.cpp         SaveEntry, the Save button, the counter watch
///   TDlgClientLabels.cpp         PrintBagLabel, PrintEntryLabel, ShownNames
///   TDlgClientChange.cpp         ChangeRegion, ChangeSite, ChangeSpace, the Change buttons
///   TDlgClientReview.cpp         ReviewEntries (the window's reads and changes: Reviewed)
/// The state and the decisions that are not widgets live in its CaptureWorkflow; the form shows
/// them, reads the controls into it and answers its questions. Operations that can fail return
/// false after the one message the user sees; callers only pass the false on. The controls are
/// public: they are what the user sees and works.
class QTimer;

class TDlgClient : public TDialog, public ChooserOwner, private WorkflowUser {
 public:
  /// Control ids of dialog template 2000 that the form handles.
  enum ControlId : int {
    IdBoneCombo = 110,
    IdBagText = 111,
    IdBonesEdit = 112,
    IdRegionText = 113,
    IdFamilyText = 114,
    IdLayerCombo = 115,
    IdChangeRegion = 116,
    IdChangeSite = 117,
    IdBones10 = 118,
    IdBones1 = 119,  // 119 to 127 give "1" to "9"
    IdBones9 = 127,
    IdSaveEntry = 128,
    IdSiteCode = 129,
    IdSiteText = 130,
    IdSpaceCode = 131,
    IdFishCombo = 132,
    IdCatchText = 133,
    IdChangeSpace = 134,
    IdSpaceText = 135,
    IdExit = 136,
    IdReviewEntries = 140,
    IdInstitutionText = 141,
    IdLaboratoryText = 142,
  };

  /// Builds the form on dialog template resourceId (the application passes no parent and
  /// 2000): the empty records, the fourteen control objects, ProfilePath beside the running
  /// executable, NameWidth from that profile, the event table. No window yet (Create makes it
  /// and runs SetupWindow); nothing is shown and no data file is read.
  TDlgClient(TWindow* parent, int resourceId);
  /// Destroys the window, if it still exists, without the close query; writes nothing.
  ~TDlgClient() override;

  // --- Start-up and shut-down (TDlgClientStartup.cpp) ---

  /// The whole start-up: settings, working copies, lists, taxon details, then the choosers for
  /// whatever region, site or space is still missing. Stops where a step fails; a fatal step
  /// ends the form once the start-up has returned.
  void SetupWindow() override;
  /// Closes the form through the close query (CanClose); then, whether or not the window went,
  /// writes the settings unless DiscardChanges is set or the region was refused (its lists
  /// never loaded). The values written are the last ones the controls showed, also once the
  /// window is gone. A form whose window went lets go of a
  /// region lock it still holds (after a fatal end), leaving the lock file for its copies.
  /// A fatal end met in the close query ends the form once the query has returned.
  void CloseWindow(int result = 0) override;
  /// Escape, and a close request addressed to the form, end it as Exit does: CloseWindow(0),
  /// never a direct destruction that would drop saved entries.
  void CmCancel() override;

  // --- Helpers (TDlgClient.cpp) ---

  /// A message box owned by the form; the button pressed (OK 1, Cancel 2, Yes 6, No 7).
  int AskUser(std::string_view text, std::string_view caption, int style);
  /// "Error: " and message under "Ouch, that hurt" (exclamation, OK); the form goes on. The
  /// text is at most 299 bytes: a longer one is cut at its end.
  void ReportError(std::string_view message) override;
  /// "Closing down because\n" and message under "Exiting horribly" (exclamation, OK), at most
  /// 299 bytes as ReportError; then ends the workflow fatally (EndFatally). The form closes
  /// through the close query once the outermost of its commands (a button, the start-up, a
  /// close) has returned, never while the workflow's call is running; called outside any
  /// command, at once. The working copies stay as they are and nothing is written. The caller
  /// returns at once with its failure.
  void FatalError(std::string_view message) override;
  /// CaptureWorkflow::ApplyRegion; a line made current has its name shown and the site, bag
  /// and space displays emptied.
  void ApplyRegion(const char* line) override;
  /// CaptureWorkflow::ApplySite, then the site's name, code and bag number shown and the
  /// space's displays emptied. The context list is left as it is.
  void ApplySite(const char* line) override;
  /// CaptureWorkflow::ApplySpace, then the space's full name and code shown and the context
  /// list refilled with LoadLayers.
  void ApplySpace(const char* line) override;
  /// CaptureWorkflow::RegionFilePath.
  std::string RegionFilePath(std::string_view name) const override;
  /// RegionFilePath(name) opened in text mode; see TextReader::IsOpen. Reports nothing.
  TextReader OpenRegionFile(std::string_view name) const override;
  /// The workflow's WorkBagPath; on a shared region, which has no working copies, the
  /// region's BAG.DAT.
  std::string GetWorkBagPath() const override;
  /// The code of the workflow's CurSite.
  std::string GetCurSiteCode() const override;
  /// The workflow's ProfilePath: the profile beside the running executable.
  std::string GetProfilePath() const override;
  /// The workflow's NameWidth, which the form reads from that profile once, at its making.
  std::int32_t GetNameWidth() const override;
  /// The current region, site, space and selection, the working copies and the flags, for a
  /// window that works beside the form (reviewing or reprinting entries) and for tests.
  const CaptureWorkflow& Workflow() const { return Flow; }

  // --- Settings (TDlgClientSettings.cpp) ---

  /// Takes the remembered region, colours, numbers and number of bones from the profile into
  /// the form's state and controls, the institution and laboratory into the two top lines
  /// (empty when the profile names none), and the "Labels" section into LabelSetup. Always
  /// succeeds.
  void ReadSettings();
  /// Gives box the colours of the form's own lists, the profile's "BagColour" as ReadSettings
  /// found it (the defaults before), so that a window beside the form shows its lists alike.
  void GiveListColours(TTaggedCombo& box) const;
  /// ReadControls, then writes the last region, site, space, context, taxon, bone and the
  /// bones box's text (first 79 bytes). A failed write goes unnoticed.
  void WriteSettings();
  /// Brings the selection's LayerNo, FishNo and BoneNo (the boxes' tags; negative for a box
  /// without a current item) and BonesCount (the number the bones box starts with, 0 for none)
  /// up to date from the controls and returns BonesCount. Once the window is gone, the values last
  /// read stand.
  std::int32_t ReadControls();

  // --- Loading (TDlgClientLoading.cpp) ---

  /// Fills the taxon and bone lists from FISH.DAT and ANAT.DAT with the remembered items
  /// selected, and makes the remembered site (BAG.DAT) and space (EQUIV.DAT) current when
  /// found. False after a FatalError for a missing file or a count of 0 in BAG.DAT or EQUIV.DAT.
  bool LoadLists();
  /// Shows the family (TAX.DAT) and catching method (CATCH.DAT) of the chosen taxon; with none
  /// only clears them. False after a FatalError for a missing file.
  bool ShowTaxonDetails();
  /// Fills the context list with the layers of every space whose code equals the current one's, the
  /// remembered layer selected. False after a FatalError when EQUIV.DAT is missing.
  bool LoadLayers();

  // --- Working copies (TDlgClientWorkingCopies.cpp) ---

  /// CaptureWorkflow::OpenWorkingFiles, its messages shown by the form.
  bool OpenWorkingFiles();
  /// CaptureWorkflow::CloseWorkingFiles, then the settings written once the copies are in
  /// place; false only when putting them in place failed.
  bool CloseWorkingFiles();
  /// The close query: the children first, then at once after a cancelled start, a fatal error
  /// or a No to saving, else the workflow's AskSaveChanges and CloseWorkingFiles.
  bool CanClose() override;

  // --- Saving (TDlgClientSaving.cpp) ---

  /// Reads the controls into the workflow (ReadControls), then CaptureWorkflow::SaveEntry.
  bool SaveEntry();
  /// How often the form looks for another workstation's take at the current site.
  static constexpr int kCounterWatchMs = 300;
  /// The tick of the form's counter watch (every kCounterWatchMs while the region is shared):
  /// CaptureWorkflow::TakeInCounterMoves, BagText following; true when it changed.
  bool PollCounterMoves();

  // --- Bag labels (TDlgClientLabels.cpp) ---

  /// When the profile's "Labels" section (read with the settings) asks for labels, hands
  /// entryLine's label, with the names the form shows now, to the label spooler; returns at
  /// once. A label that does not go out is reported later as "Label not printed:" and why,
  /// under "Label"; the entry stays saved.
  void PrintBagLabel(std::string_view entryLine);
  /// Hands entryLine's label, with names, to the label spooler (the review's reprint); the bag
  /// then carries its number, which a removal of the entry never gives back.
  void PrintEntryLabel(std::string_view entryLine, const LabelNames& names);
  /// The names the form shows beside the current entry: region, site, context, taxon, bone.
  LabelNames ShownNames() const;

  // --- Review of this run's entries (TDlgClientReview.cpp; the windows in ReviewDialog) ---

  /// "Re&view entries": the modal review window over the run's store.
  void ReviewEntries();
  /// What the review window reads and changes: the workflow's (a correction and a removal
  /// after the check that the run is still ours; BagText follows a number given back).
  ReviewedEntries& Reviewed() { return Flow; }
  /// Whether and where bag labels are printed, as ReadSettings found it.
  const LabelSettings& GetLabelSetup() const { return LabelSetup; }

  // --- Changes of region, site and space (TDlgClientChange.cpp) ---

  /// "Change &Region": the close of the working copies, the region chooser, new copies, the site
  /// and space choosers, the lists; the previous region restored on failure.
  void ChangeRegion();
  /// "Change S&ite": the site chooser, then the space chooser; false when the previous site was
  /// given back, or after a fatal end (nothing given back then).
  bool ChangeSite();
  /// "Change S&pace": the space chooser; false when the previous space was given back, or after
  /// a fatal end (nothing given back then).
  bool ChangeSpace();

  // --- Controls, in the order they are made ---

  TColourStatic RegionText;  ///< 113, the region's name
  TColourStatic SiteText;    ///< 130, the site's name
  TColourStatic SpaceText;   ///< 135, the space's name
  TColourStatic BagText;     ///< 111, the new bag number
  TStatic SiteCode;          ///< 129
  TStatic SpaceCode;         ///< 131
  TStatic FamilyText;        ///< 114
  TStatic CatchText;         ///< 133
  TStatic InstitutionText;   ///< 141, the lab's institution, the form's top line
  TStatic LaboratoryText;    ///< 142, the laboratory, under it
  TTaggedCombo LayerCombo;   ///< 115, stratigraphic contexts
  TTaggedCombo FishCombo;    ///< 132, taxa
  TTaggedCombo BoneCombo;    ///< 110, bones
  TEdit BonesEdit;           ///< 112, number of bones (at most 254 characters)

  /// Prints the labels off the form's thread. Its reports arrive through the event loop only,
  /// so none reaches a form being destroyed (they are dropped with the spooler).
  LabelSpooler Labels{[this](const std::string& reason) { ReportLabelFailure(reason); }};

 private:
  /// Sets handler as the form's command for id's notification what (RunCommand).
  void SetCommand(int id, Notify what, std::function<void()> handler);
  /// Runs one of the form's commands. When the outermost one returns after a fatal end met on
  /// its way, the form closes, once.
  void RunCommand(const std::function<void()>& command);
  /// The start-up's steps (SetupWindow).
  void GetReady();
  /// CloseWindow's own work, without the command around it.
  void CloseNow(int result);
  /// Sets the handlers of the form's own buttons and of the taxon box.
  void WireEvents();
  /// Sets the handler of "&Save entry" (TDlgClientSaving.cpp).
  void WireSaving();
  /// Sets the handlers of the three Change buttons (TDlgClientChange.cpp).
  void WireChoosers();
  /// A number button: the bones box holds exactly text afterwards, the focus stays put.
  void SetBonesFromButton(std::string_view text);

  /// Start-up, once a region was chosen: the copies made for the remembered region are dropped
  /// and those of the chosen one made; false (set-up stops, lists emptied) when that failed.
  bool SwitchToChosenRegion();

  /// "Label not printed:\n" reason "\nThe entry is saved." under "Label" (warning icon).
  void ReportLabelFailure(const std::string& reason);

  /// The form's side of the workflow's questions: a message box owned by the form.
  Answer Ask(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) override;
  /// BagText follows the site's counter.
  void BagNumberChanged() override { ShowBagNumber(); }
  /// Runs the counter watch while the current region is on a server, stops it otherwise.
  void WatchCounters();
  /// CloseWorkingFiles's end as the form sees it: the settings written once the copies are in
  /// place; false when that failed.
  bool Finished(CaptureWorkflow::Closed closed);
  /// BagText: the current site's bag number, or "full".
  void ShowBagNumber();

  /// The region, site, space, selection, working copies, lock and flags.
  CaptureWorkflow Flow;
  /// Whether and where bag labels are printed, as ReadSettings found it.
  LabelSettings LabelSetup;
  /// The lists' colours (text, background, selection), as ReadSettings found them.
  RgbColour ListText = kDefaultTextColour;
  RgbColour ListBack = kDefaultBackColour;
  RgbColour ListSel = kDefaultSelColour;
  /// The text of BonesEdit when last read; what WriteSettings writes once the window is gone.
  std::string LastBonesText;
  /// How many of the form's commands are running (a chooser's runs inside a Change button's).
  int CommandDepth = 0;
  /// Ticks PollCounterMoves while the region is shared; made by SetupWindow. Last, so that it
  /// stops before anything it reads goes.
  std::unique_ptr<QTimer> CounterWatch;
};
