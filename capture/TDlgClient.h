#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "capture/BagFileUpdate.h"
#include "capture/Recovery.h"
#include "capture/RegionLock.h"
#include "capture/UsedBagNumbers.h"
#include "choosers/ChooserOwner.h"
#include "controls/TColourStatic.h"
#include "controls/TTaggedCombo.h"
#include "labels/LabelSpooler.h"
#include "platform/files/TextReader.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TStatic.h"
#include "refdata/Item.h"

/// The capture form: the main window's whole client, on which one bag at a time is recorded.
/// Its operations are split by theme:
///   TDlgClient.cpp               construction, helpers, number buttons, Exit, the event table
///   TDlgClientSettings.cpp       ReadSettings, WriteSettings, ReadControls
///   TDlgClientLoading.cpp        LoadLists, ShowTaxonDetails, LoadLayers
///   TDlgClientStartup.cpp        SetupWindow, CloseWindow, Escape, destruction
///   TDlgClientWorkingCopies.cpp  OpenWorkingFiles, AskSaveChanges, CloseWorkingFiles, CanClose
///   TDlgClientSaving.cpp         SaveEntry, AdvanceBagNumber, the Save button, the bag numbers
///                                in use and the checked rewrite of the site's counter
///   TDlgClientChange.cpp         ChangeRegion, ChangeSite, ChangeSpace, the Change buttons
///   TDlgClientReview.cpp         the review window's button and what a removal changes here
/// Operations that can fail return false after the one message the user sees; callers only
/// pass the false on. The state and the controls are public: the form's parts and its tests
/// read and set them by name.
class TDlgClient : public TDialog, public ChooserOwner {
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
  };

  /// Builds the form on dialog template resourceId (the application passes no parent and
  /// 2000): the empty records, the twelve control objects, ProfilePath beside the running
  /// executable, NameWidth from that profile, the event table. No window yet (Create makes it
  /// and runs SetupWindow); nothing is shown and no data file is read.
  TDlgClient(TWindow* parent, int resourceId);
  /// Destroys the window, if it still exists, without the close query; writes nothing.
  ~TDlgClient() override;

  // --- Start-up and shut-down (TDlgClientStartup.cpp) ---

  /// The whole start-up: settings, working copies, lists, taxon details, then the choosers for
  /// whatever region, site or space is still missing. Stops where a step fails; a fatal step
  /// has closed the form by then.
  void SetupWindow() override;
  /// Closes the form through the close query (CanClose); then, whether or not the window went,
  /// writes the settings unless DiscardChanges is set or the region was refused (its lists
  /// never loaded). The values written are the last ones the controls showed, also once the
  /// window is gone. A form whose window went lets go of a
  /// region lock it still holds (after a fatal end), leaving the lock file for its copies.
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
  /// 299 bytes as ReportError; then sets DiscardChanges and Cancelled and closes the form
  /// through CloseWindow(0). The working copies stay as they are and nothing is written. The
  /// caller returns at once with its failure.
  void FatalError(std::string_view message);
  /// Makes a region profile line current (empty or null: nothing changes): its name shown, no
  /// site, and the site, bag and space displays emptied. CurSpace, SiteNo and SpaceNo stay.
  void ApplyRegion(const char* line) override;
  /// Makes a BAG.DAT line current (line end removed): site name, code and bag number shown,
  /// SiteNo set, no space and its displays emptied. The context list is left as it is. While
  /// the bag numbers in use are known, a counter that is not above them is moved past them
  /// first (see CheckBagNumbersInUse).
  void ApplySite(const char* line) override;
  /// Makes an EQUIV.DAT space line current: its full name and code shown, SpaceNo set, and the
  /// context list refilled with LoadLayers.
  void ApplySpace(const char* line) override;
  /// The region's directory, immediately followed by its code and name; no separator added.
  std::string RegionFilePath(std::string_view name) const override;
  /// RegionFilePath(name) opened in text mode; see TextReader::IsOpen. Reports nothing.
  TextReader OpenRegionFile(std::string_view name) const override;
  /// WorkBagPath.
  std::string GetWorkBagPath() const override;
  /// The Code of CurSite.
  std::string GetCurSiteCode() const override;
  /// ProfilePath.
  std::string GetProfilePath() const override;
  /// NameWidth.
  std::int32_t GetNameWidth() const override;

  // --- Settings (TDlgClientSettings.cpp) ---

  /// Takes the remembered region, colours, numbers and number of bones from the profile into
  /// the form's state and controls, and the "Labels" section into LabelSetup. Always succeeds.
  void ReadSettings();
  /// ReadControls, then writes the last region, site, space, context, taxon, bone and the
  /// bones box's text (first 79 bytes). A failed write goes unnoticed.
  void WriteSettings();
  /// Brings LayerNo, FishNo and BoneNo (the boxes' tags; negative for a box without a current
  /// item) and BonesCount (the number the bones box starts with, 0 for none) up to date from
  /// the controls and returns BonesCount. Once the window is gone, the values last read stand.
  std::int32_t ReadControls();

  // --- Loading (TDlgClientLoading.cpp) ---

  /// Fills the taxon and bone lists from FISH.DAT and ANAT.DAT with the remembered items
  /// selected, and makes the remembered site (BAG.DAT) and space (EQUIV.DAT) current when
  /// found. False after a FatalError for a missing file or a count of 0 in BAG.DAT or EQUIV.DAT.
  bool LoadLists();
  /// Shows the family (TAX.DAT) and catching method (CATCH.DAT) of taxon FishNo; with FishNo 0
  /// only clears them. False after a FatalError for a missing file.
  bool ShowTaxonDetails();
  /// Fills the context list with the layers of every space whose code equals CurSpace's, the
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
  /// The close query: the children first, then at once when Cancelled or DiscardChanges is
  /// set, else AskSaveChanges and CloseWorkingFiles.
  bool CanClose() override;

  // --- Saving (TDlgClientSaving.cpp) ---

  /// Checks the selections, composes and checks the site's line with its next number
  /// (PrepareBagNumber), asks for the bag number's confirmation and appends the entry line to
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
  /// The names the form shows beside the current entry: region, site, context, taxon, bone.
  LabelNames ShownNames() const;

  // --- Review of this run's entries (TDlgClientReview.cpp; the windows in ReviewDialog) ---

  /// "Re&view entries": the modal review window over the working database copy.
  void ReviewEntries();
  /// After removedLine, this run's newest entry, was removed from the working database copy:
  /// the bag numbers in use are read again, and the entry's bag number goes back to its site
  /// (in the working bag copy, and on the form when it is the current site) when the site's
  /// counter still stands right after it. False after the one message when that failed.
  bool GiveBackBagNumber(std::string_view removedLine);
  /// Whether this program still holds the region's lock, read afresh before its copies are
  /// written; false after the refusal's message when another program took the region over
  /// (its copies are now that program's) or the lock can no longer be read.
  bool StillHoldsRegion();

  // --- Changes of region, site and space (TDlgClientChange.cpp) ---

  /// "Change &Region": the close of the working copies, the region chooser, new copies, the site
  /// and space choosers, the lists; the previous region restored on failure.
  void ChangeRegion();
  /// "Change S&ite": the site chooser, then the space chooser; false when the previous site was
  /// given back.
  bool ChangeSite();
  /// "Change S&pace": the space chooser; false when the previous space was given back.
  bool ChangeSpace();

  // --- State ---

  Region CurRegion;  ///< the working region's profile line
  Bag CurSite;       ///< the current site's BAG.DAT line (empty: no site)
  Space CurSpace;    ///< the current space's EQUIV.DAT line (empty: no space)

  std::string ProfilePath;   ///< BONARIX.RUV beside the running executable
  /// The profile's NameWidth, read once at the start: every record's columns depend on it.
  std::int32_t NameWidth = kDefaultNameWidth;
  std::string WorkBasePath;  ///< the working copy of the database file; empty when none
  std::string WorkBagPath;   ///< the working copy of the bag file; empty when none

  std::int32_t SiteNo = 0;         ///< number of the current site
  std::int32_t SpaceNo = 0;        ///< number of the current space
  std::int32_t LayerNo = 0;        ///< tag of the chosen stratigraphic context
  std::int32_t FishNo = 0;         ///< tag of the chosen taxon
  std::int32_t FamilyNo = 0;       ///< family of that taxon; 0 until one was found
  std::int32_t CatchMethodNo = 0;  ///< catching method of that family
  std::int32_t BoneNo = 0;         ///< tag of the chosen bone
  std::int32_t BonesCount = 0;     ///< number of bones, from BonesEdit

  bool DiscardChanges = false;  ///< the entries saved into the copies are to be dropped
  bool Cancelled = false;       ///< a start-up chooser gave nothing, or a fatal error happened
  bool EntrySaved = false;      ///< an entry was written since the copies were made

  // --- Controls, in the order they are made ---

  TColourStatic RegionText;  ///< 113, the region's name
  TColourStatic SiteText;    ///< 130, the site's name
  TColourStatic SpaceText;   ///< 135, the space's name
  TColourStatic BagText;     ///< 111, the new bag number
  TStatic SiteCode;          ///< 129
  TStatic SpaceCode;         ///< 131
  TStatic FamilyText;        ///< 114
  TStatic CatchText;         ///< 133
  TTaggedCombo LayerCombo;   ///< 115, stratigraphic contexts
  TTaggedCombo FishCombo;    ///< 132, taxa
  TTaggedCombo BoneCombo;    ///< 110, bones
  TEdit BonesEdit;           ///< 112, number of bones (at most 254 characters)

  /// Whether and where bag labels are printed, as ReadSettings found it.
  LabelSettings LabelSetup;
  /// The line the last successful SaveEntry appended, line end included.
  std::string LastEntryLine;
  /// Prints the labels off the form's thread. Its reports arrive through the event loop only,
  /// so none reaches a form being destroyed (they are dropped with the spooler).
  LabelSpooler Labels{[this](const std::string& reason) { ReportLabelFailure(reason); }};

private:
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

  /// "Unable to open files for region" and the region's name as shown, under "Unable to open
  /// region files" (TDlgClientWorkingCopies.cpp).
  void ReportCopiesFailed();
  /// Takes the lock of the region's data directory for the copies about to be made, asking
  /// before another program's lock is taken over; false after the one message (a No, or a
  /// lock that could not be made).
  bool TakeRegion(const std::string& directory);
  /// Gives the region's lock back once its copies are gone; a lock that cannot be removed is
  /// reported.
  void ReleaseRegion();
  /// Offers back, one by one, the entries of the recovery copies that follow the region's data
  /// now, and names those that do not; each copy once a run. False when entries the user took
  /// back could not be added (after the copies' message).
  bool OfferRecovery();
  /// Adds a recovery copy's entries to the working database copy, moves their sites' counters
  /// past them in the working bag copy, and marks the copy done.
  bool AddBack(const RecoveryCopy& copy);
  /// Moves the counter of each site the copy's entries belong to past the highest of them
  /// (through the checked rewrite; never down).
  void RaiseCountersPast(const RecoveryCopy& copy);
  /// The working copies no longer match the region's files: they are moved aside and the user
  /// is told where. False when they could not be moved (after the FatalError).
  bool KeepCopiesAside();

  /// Once per region load, after OpenWorkingFiles (whose copies it reads, entries recovered
  /// into them included): the highest bag number used per site of the working copies. When
  /// they cannot be read, saving is refused as after a failed copy (that message shown).
  bool LoadBagNumbersInUse();
  /// A site that became current: when its counter is not above the highest bag number its
  /// entries hold, "Bag numbers in use" and the counter moved past them through the checked
  /// rewrite (TDlgClientSaving.cpp).
  void CheckBagNumbersInUse();
  /// Opens the working bag copy and composes the current site's line with its next number,
  /// checked; false after the message (fatal when the copy is missing or unreadable).
  bool PrepareBagNumber();
  /// BagText: the current site's bag number, or "full".
  void ShowBagNumber();

  /// The text of BonesEdit when last read; what WriteSettings writes once the window is gone.
  std::string LastBonesText;

  /// Both working copies were made whole by the last OpenWorkingFiles. While not, SaveEntry
  /// refuses, so that a partial copy never takes entries and never replaces a real file.
  bool WorkingCopiesMade = false;
  /// The hold of the region's data directory while its working copies exist.
  RegionLock Lock;
  /// The last OpenWorkingFiles did not get the region (another program's lock kept, or a lock
  /// that could not be made): the lists are empty, and the end writes no settings.
  bool RegionRefused = false;
  /// The recovery copies offered or named in this run, so that none is asked about twice.
  std::set<std::string> RecoveryShown;
  /// The recovery copies whose entries were added to the current working copies (now marked
  /// done): dropping the copies gives them their names back.
  std::vector<std::string> Recovered;

  /// The site's line composed with its next number by SaveEntry, written by AdvanceBagNumber.
  BagFileUpdate PendingBagLine;
  /// The bag numbers in use in the working copies; none while they are not known.
  std::optional<UsedBagNumbers> BagNumbersInUse;
};
