#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "capture/ReviewDialogRows.h"
#include "capture/ReviewNames.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TRowList.h"

class TDlgClient;

/// "Review entries": this run's entries as the run's store gives them, newest first, and below
/// them, with "&Earlier entries", the region's others, read-only. "&Correct" (Enter, a double
/// click) corrects one of this run's entries, "&Remove last entry" removes the newest, "&Print
/// label" prints a shown entry's label again; "&Find bag" goes to the entry of the bag number
/// typed in "&Bag number:" (with none typed it does nothing). Every change is the store's: in
/// the working copy only (files), over the version shown (server); the rows are read again
/// after each.
///
/// Of the form it uses: its Workflow (the region's code) and RegionText (the region's name),
/// OpenRegionFile, RegionFilePath and GetNameWidth (the names), Reviewed (the entries and their
/// changes, which the workflow makes), AskUser and ReportError, Labels and GetLabelSetup.
class ReviewDialog : public TDialog {
 public:
  enum ControlId : int {
    IdRows = 150,
    IdEarlier = 151,
    IdBagToFind = 152,
    IdFindBag = 153,
    IdCorrect = 154,
    IdPrintLabel = 155,
    IdRemoveLast = 156,
  };

  /// names and entries as Open read them.
  ReviewDialog(TDlgClient& form, ReviewNames names, ReviewRows entries);

  /// Reads the names and the entries, then runs the window; false (after the one message) when
  /// they cannot be read.
  static bool Open(TDlgClient& form);

  void SetupWindow() override;

  /// Whether row shows one of this run's entries, which alone may change; rows run newest
  /// first.
  bool IsThisRun(int row) const { return Entries.IsThisRun(row); }

  TRowList Rows;
  TCheckBox Earlier;
  TEdit BagToFind;

 private:
  void ShowRows(int selected);
  void EnableButtons();
  std::string RowText(int row);
  ReviewRows::Earlier EarlierShown();
  /// The entries read again after a change; false, the window closing, after the message.
  bool Reread();

  void CorrectSelected();
  void RemoveLast();
  void FindBag();
  void PrintLabel();

  TDlgClient& Form;
  ReviewNames Names;
  ReviewRows Entries;
};
