/*
 * Runs a window that lists a run's entries and, on request, the region's earlier ones, and lets
 * the user correct, remove, find or relabel them. Open reads the names and entries first and
 * builds the window only when both succeed. The list fetches its text row by row through RowText.
 * A change goes to Entries, then Reread takes the store's state anew, then ShowRows redraws;
 * without the reread the rows would keep the old lines and versions.
 */
#include "capture/ReviewDialog.h"

#include <QWidget>
#include <cstdio>
#include <utility>

#include "capture/CorrectDialog.h"
#include "capture/TDlgClient.h"
#include "platform/ui/MessageBox.h"
#include "refdata/TextUtils.h"
#include "resources/Resources.h"

ReviewDialog::ReviewDialog(TDlgClient& form, ReviewNames names, ReviewRows entries)
    : TDialog(&form, DialogResource(ReviewTemplateId)),
      Rows(this, IdRows),
      Earlier(this, IdEarlier),
      BagToFind(this, IdBagToFind, 8),
      Form(form),
      Names(std::move(names)),
      Entries(std::move(entries)) {
  SetCommandHandler(IdRows, Notify::SelChange, [this] { EnableButtons(); });
  // A double click can land on a row that may not change, so CorrectSelected checks the row itself
  // rather than rely on the button's state.
  SetCommandHandler(IdRows, Notify::DoubleClicked, [this] { CorrectSelected(); });
  SetCommandHandler(IdCorrect, Notify::Clicked, [this] { CorrectSelected(); });
  SetCommandHandler(IdRemoveLast, Notify::Clicked, [this] { RemoveLast(); });
  SetCommandHandler(IdFindBag, Notify::Clicked, [this] { FindBag(); });
  SetCommandHandler(IdPrintLabel, Notify::Clicked, [this] { PrintLabel(); });
  SetCommandHandler(IdEarlier, Notify::Clicked, [this] { ShowRows(0); });
}

bool ReviewDialog::Open(TDlgClient& form) {
  std::string missing;
  std::optional<ReviewNames> names =
      ReviewNames::Read([&form](std::string_view name) { return form.OpenRegionFile(name); },
                        form.GetNameWidth(), &missing);
  if (!names) {
    form.ReportError("couldn't find the file\n" + form.RegionFilePath(missing));
    return false;
  }
  // This run's entries are the ones its store holds for it, whatever became of the region's.
  ReviewRows entries(form.Reviewed());
  // No message here: Read returns false only after one was given.
  if (!entries.Read()) return false;
  ReviewDialog dialog(form, std::move(*names), std::move(entries));
  dialog.Execute();
  // True says that the window ran, not that anything was changed.
  return true;
}

void ReviewDialog::SetupWindow() {
  ShowRows(0);
  if (QWidget* rows = GetItem(IdRows)) rows->setFocus();
}

ReviewRows::Earlier ReviewDialog::EarlierShown() {
  return Earlier.GetCheck() ? ReviewRows::Earlier::Shown : ReviewRows::Earlier::Hidden;
}

// Selects the row asked for, or the last one when the list is now shorter: asked for row 5 with 3
// rows left, it selects row 2. An empty list gets -1, no selection.
void ReviewDialog::ShowRows(int selected) {
  const int count = Entries.Count(EarlierShown());
  Rows.SetRows(count, [this](int row) { return RowText(row); });
  Rows.SetSelIndex(count > 0 ? std::min(selected, count - 1) : -1);
  EnableButtons();
}

// Has to run after each change of selection or rows. With nothing selected the row is -1, which
// turns off Correct and Print label; Remove last depends only on the run having entries.
void ReviewDialog::EnableButtons() {
  const int row = Rows.GetSelIndex();
  if (QWidget* button = GetItem(IdCorrect)) button->setEnabled(IsThisRun(row));
  if (QWidget* button = GetItem(IdRemoveLast)) button->setEnabled(Entries.RunCount() > 0);
  // Labels go where the profile's "Labels" section sends them; without it none was set up.
  if (QWidget* button = GetItem(IdPrintLabel))
    button->setEnabled(row >= 0 && Form.GetLabelSetup().Print);
}

std::string ReviewDialog::RowText(int row) {
  const std::optional<std::string> line = Entries.Line(row);
  // A line that could not be read gives a blank row.
  return line ? ReviewRowText(*line, Names) : std::string();
}

bool ReviewDialog::Reread() {
  if (Entries.Read()) return true;
  CloseWindow(2);
  return false;
}

void ReviewDialog::CorrectSelected() {
  const int row = Rows.GetSelIndex();
  // Null for an earlier entry or no selection, which ends the call. The pointer leads into the
  // rows that Reread replaces, hence the copy of the line below.
  const StoredEntry* shown = Entries.RunEntry(row);
  if (!shown) return;
  const std::string line = shown->line;
  const std::optional<EntryLine> entry = ParseEntryLine(line);
  if (!entry) return;
  CorrectDialog correct(Form, Names, line, *entry);
  if (correct.Execute() != 1) return;
  const std::string corrected = FormatEntryLine(correct.Corrected());
  // An unchanged line is not written, so it costs no new version.
  if (corrected == line) return;
  // Written or refused, the rows show the entries as they now stand.
  Entries.Correct(row, corrected);
  if (Reread()) ShowRows(row);
}

void ReviewDialog::RemoveLast() {
  const StoredEntry* newest = Entries.RunEntry(0);
  if (!newest) return;
  const std::optional<EntryLine> entry = ParseEntryLine(newest->line);
  if (!entry) return;
  char text[120];
  std::snprintf(text, sizeof text,
                "Remove the entry of bag %ld?\nIts label can be used for the next bag.",
                static_cast<long>(entry->bagNumber));
  // DefButton2 puts the default on No, so a hasty Enter removes nothing.
  if (Form.AskUser(text, "Remove entry",
                   MbStyle::YesNo | MbStyle::IconQuestion | MbStyle::DefButton2) != MbResult::Yes) {
    return;
  }
  Entries.RemoveNewest();
  if (Reread()) ShowRows(0);
}

void ReviewDialog::FindBag() {
  const std::string wanted = BagToFind.GetText();
  // No number typed is no bag to look for: the field keeps the focus for one.
  if (*SkipBlanks(wanted.c_str()) == '\0') {
    if (QWidget* field = GetItem(IdBagToFind)) field->setFocus();
    return;
  }
  const std::int32_t bag = ReadNumber(wanted.c_str());
  // The box is ticked before ShowRows because EarlierShown reads it there; the search then covers
  // the same rows as the list. This run's rows come first, so the selected row keeps its index
  // when the earlier ones are added.
  Earlier.SetCheck(true);
  ShowRows(Rows.GetSelIndex() < 0 ? 0 : Rows.GetSelIndex());
  const int row = Entries.FindBag(bag, EarlierShown());
  if (row >= 0) {
    Rows.SetSelIndex(row);
    EnableButtons();
    if (QWidget* rows = GetItem(IdRows)) rows->setFocus();
    return;
  }
  Form.AskUser("No entry of bag " + NumberText(bag) + " in the data base.", "Find bag",
               MbStyle::IconInformation | MbStyle::Ok);
}

void ReviewDialog::PrintLabel() {
  const int row = Rows.GetSelIndex();
  if (row < 0) return;
  // Line, unlike RunEntry, also gives earlier entries, so their labels can be printed again.
  const std::optional<std::string> line = Entries.Line(row);
  const std::optional<EntryLine> entry = line ? ParseEntryLine(*line) : std::nullopt;
  if (!entry) return;
  LabelNames names;
  names.regionCode = Form.Workflow().CurRegion().Code();
  names.regionName = Form.RegionText.GetText();
  // With no matching site, its code and name stay empty and the label is still printed.
  if (const std::optional<ReviewNames::Site> site = Names.SiteOf(entry->spaceCode)) {
    names.siteCode = site->code;
    names.siteName = site->name;
  }
  names.layerName = Names.LayerName(entry->spaceCode, entry->layerNumber);
  names.taxonName = Names.TaxonName(entry->taxonNumber);
  names.boneName = Names.BoneName(entry->boneNumber);
  Form.PrintEntryLabel(*line, names);
}
