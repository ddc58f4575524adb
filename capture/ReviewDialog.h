#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "capture/EntryIndex.h"
#include "capture/ReviewNames.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TRowList.h"

class TDlgClient;

/// "Review entries": this run's entries of the working database copy, newest first, and below
/// them, with "&Earlier entries", those of earlier runs, read-only. "&Correct" (Enter, a double
/// click) corrects one of this run's entries, "&Remove last entry" removes the newest, "&Print
/// label" prints a shown entry's label again; "&Find bag" goes to the entry of the bag number
/// typed in "&Bag number:" (with none typed it does nothing). Every change is made in the
/// working copy only.
///
/// Of the form it uses: its Workflow (the region's code, the working database copy) and
/// RegionText (the region's name), OpenRegionFile, RegionFilePath and GetNameWidth (the names,
/// where this run's entries begin), ReplaceEntryLine and RemoveEntryLine (the changes, which the
/// workflow makes), AskUser and ReportError, Labels and GetLabelSetup.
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

  /// names and index as Open made them.
  ReviewDialog(TDlgClient& form, ReviewNames names, EntryIndex index);

  /// Reads the names and indexes the working copy, then runs the window; false (after the one
  /// message) when they cannot be read.
  static bool Open(TDlgClient& form);

  void SetupWindow() override;

  /// The line index (of the EntryIndex) shown at row; rows run newest first.
  std::size_t LineOfRow(int row) const;
  /// Whether row shows one of this run's entries, which alone may change.
  bool IsThisRun(int row) const;

  TRowList Rows;
  TCheckBox Earlier;
  TEdit BagToFind;

private:
  void ShowRows(int selected);
  void EnableButtons();
  std::string RowText(int row);
  std::optional<std::string> Line(std::size_t index);
  bool Reindex();

  void CorrectSelected();
  void RemoveLast();
  void FindBag();
  void PrintLabel();

  TDlgClient& Form;
  ReviewNames Names;
  EntryIndex Index;
  // A page of lines read for the rows being drawn.
  std::size_t PageFirst = 0;
  std::vector<std::string> Page;
};
