#pragma once

#include <cstdint>
#include <functional>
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
///   TDlgClientWorkingCopies.cpp  OpenWorkingFiles, AskSaveChanges, CloseWorkingFiles, CanClose
///   TDlgClientSaving.cpp         SaveEntry, AdvanceBagNumber, the Save button
///   TDlgClientLabels.cpp         PrintBagLabel, PrintEntryLabel, ShownNames
///   TDlgClientChange.cpp         ChangeRegion, ChangeSite, ChangeSpace, the Change buttons
///   TDlgClientReview.cpp         ReviewEntries, the review window's changes
/// The state and the decisions that are not widgets live in its CaptureWorkflow; the form shows
/// them, reads the controls into it and answers its questions. Operations that can fail return
/// false after the one message the user sees; callers only pass the false on. The controls are
/// public: they are what the user sees and works.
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
  /// Makes a region profile line current (empty or null: nothing changes): its name shown, no
  /// site, and the site, bag and space displays emptied. The space and selection stay.
  void ApplyRegion(const char* line) override;
  /// Makes a BAG.DAT line current (line end removed): site name, code and bag number shown,
  /// SiteNo set, no space and its displays emptied. The context list is left as it is. While
  /// the bag numbers in use are known, a counter that is not above them is moved past them
  /// first, with a notice.
  void ApplySite(const char* line) override;
  /// Makes an EQUIV.DAT space line current: its full name and code shown, SpaceNo set, and the
  /// context list refilled with LoadLayers.
  void ApplySpace(const char* line) override;
  /// The region's directory, immediately followed by its code and name; no separator added.
  std::string RegionFilePath(std::string_view name) const override;
  /// RegionFilePath(name) opened in text mode; see TextReader::IsOpen. Reports nothing.
  TextReader OpenRegionFile(std::string_view name) const override;
  /// The working copy of the bag file; empty when none.
  std::string GetWorkBagPath() const override;
  /// The current site's code.
  std::string GetCurSiteCode() const override;
  /// BONARIX.RUV beside the running executable.
  std::string GetProfilePath() const override;
  /// The profile's NameWidth, read once at the start: every record's columns depend on it.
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
  /// up to date from the controls and returns BonesCount. Once the window is gone, the values last read stand.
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

  /// Takes the region's lock (BONARIX.LCK in its directory; another program's lock only when
  /// the user says so), moves copies left by an earlier run aside, copies the region's base.dat
  /// and bag.dat to delme.dat and delme.bag in its directory and offers back the entries an
  /// earlier run left in recovery copies; true when both copies were made, else after one
  /// message. Without the lock the paths stay empty: no copy is touched.
  bool OpenWorkingFiles();
  /// Asks "Save changes to the data base?" when an entry was saved; false on Cancel.
  bool AskSaveChanges();
  /// Deletes the working copies, or puts them in place and writes the settings, then gives the
  /// region's lock back; false only when putting them in place failed (after its FatalError),
  /// and then the lock stays with the copies. Copies that no longer match the region's files
  /// replace nothing: they are moved aside, and the user is told where. Without the lock (or
  /// once another program took the region over) no copy is touched.
  bool CloseWorkingFiles();
  /// The close query: the children first, then at once after a cancelled start, a fatal error
  /// or a No to saving, else AskSaveChanges and CloseWorkingFiles.
  bool CanClose() override;

  // --- Saving (TDlgClientSaving.cpp) ---

  /// Checks the selections, composes and checks the site's line with its next number
  /// before anything is written), asks for the bag number's confirmation and appends the entry line to
  /// the working database copy; true when the line was written. Refused, with the message of
  /// a failed copy, while the working copies were not both made, and with "No bag numbers
  /// left" for a full site; nothing is written before the confirmation.
  bool SaveEntry();
  /// Advances the site's bag number, shows it, and writes the site's line of the working bag
  /// copy composed and checked before the entry was appended (composing it now when SaveEntry
  /// did not); true when it was written. At the last bag number the number stays and the site
  /// is full.
  bool AdvanceBagNumber();
  /// True when the current site has no bag number left: its counter is past the last number,
  /// or the last number is already used.
  bool SiteFull() const;
  /// The refusal of a bag number that cannot be written where it would read back (the site's
  /// line not found by its number and code, found twice, or the number not where its columns
  /// are): names the site's code, the real bag file and its line, and asks for bonarix-check.
  void ReportBagLineRefused(std::string_view siteCode, std::int64_t lineNumber);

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

  /// "Re&view entries": the modal review window over the working database copy.
  void ReviewEntries();
  /// The review window's correction: CaptureWorkflow::ReplaceEntryLine.
  bool ReplaceEntryLine(std::int64_t offset, std::string_view oldLine, std::string_view newLine);
  /// The review window's removal of this run's newest entry, its bag number given back when
  /// it may be (BagText follows): CaptureWorkflow::RemoveEntryLine.
  bool RemoveEntryLine(std::int64_t offset, std::string_view line);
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
};
