#include "capture/ReviewDialog.h"

#include <QWidget>

#include <cstdio>
#include <utility>

#include "capture/CorrectDialog.h"
#include "capture/TDlgClient.h"
#include "platform/ui/MessageBox.h"
#include "refdata/TextUtils.h"
#include "resources/Resources.h"

namespace {

constexpr std::size_t kPageLines = 64;

}  // namespace

ReviewDialog::ReviewDialog(TDlgClient& form, ReviewNames names, EntryIndex index)
    : TDialog(&form, DialogResource(ReviewTemplateId)),
      Rows(this, IdRows),
      Earlier(this, IdEarlier),
      BagToFind(this, IdBagToFind, 8),
      Form(form),
      Names(std::move(names)),
      Index(std::move(index)) {
  SetCommandHandler(IdRows, Notify::SelChange, [this] { EnableButtons(); });
  SetCommandHandler(IdRows, Notify::DoubleClicked, [this] { CorrectSelected(); });
  SetCommandHandler(IdCorrect, Notify::Clicked, [this] { CorrectSelected(); });
  SetCommandHandler(IdRemoveLast, Notify::Clicked, [this] { RemoveLast(); });
  SetCommandHandler(IdFindBag, Notify::Clicked, [this] { FindBag(); });
  SetCommandHandler(IdPrintLabel, Notify::Clicked, [this] { PrintLabel(); });
  SetCommandHandler(IdEarlier, Notify::Clicked, [this] { ShowRows(0); });
}

bool ReviewDialog::Open(TDlgClient& form) {
  std::string missing;
  std::optional<ReviewNames> names = ReviewNames::Read(
      [&form](std::string_view name) { return form.OpenRegionFile(name); }, form.GetNameWidth(),
      &missing);
  if (!names) {
    form.ReportError("couldn't find the file\n" + form.RegionFilePath(missing));
    return false;
  }
  // This run's lines are the ones the run put there, whatever became of the region's file.
  std::optional<EntryIndex> index =
      EntryIndex::Build(form.Workflow().WorkBasePath(), form.Workflow().RunStart());
  if (!index) {
    form.ReportError("can't read tempory database file\n" + form.Workflow().WorkBasePath());
    return false;
  }
  ReviewDialog dialog(form, std::move(*names), std::move(*index));
  dialog.Execute();
  return true;
}

void ReviewDialog::SetupWindow() {
  ShowRows(0);
  if (QWidget* rows = GetItem(IdRows)) rows->setFocus();
}

std::size_t ReviewDialog::LineOfRow(int row) const {
  return Index.Count() - 1 - static_cast<std::size_t>(row);
}

bool ReviewDialog::IsThisRun(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < Index.RunCount();
}

void ReviewDialog::ShowRows(int selected) {
  const std::size_t count = Earlier.GetCheck() ? Index.Count() : Index.RunCount();
  Page.clear();
  Rows.SetRows(static_cast<int>(count), [this](int row) { return RowText(row); });
  Rows.SetSelIndex(count > 0 ? std::min<int>(selected, static_cast<int>(count) - 1) : -1);
  EnableButtons();
}

void ReviewDialog::EnableButtons() {
  const int row = Rows.GetSelIndex();
  if (QWidget* button = GetItem(IdCorrect)) button->setEnabled(IsThisRun(row));
  if (QWidget* button = GetItem(IdRemoveLast)) button->setEnabled(Index.RunCount() > 0);
  // Labels go where the profile's "Labels" section sends them; without it none was set up.
  if (QWidget* button = GetItem(IdPrintLabel)) button->setEnabled(row >= 0 && Form.GetLabelSetup().Print);
}

std::optional<std::string> ReviewDialog::Line(std::size_t index) {
  if (index < PageFirst || index >= PageFirst + Page.size()) {
    const std::size_t first = index >= kPageLines / 2 ? index - kPageLines / 2 : 0;
    std::optional<std::vector<std::string>> page = Index.ReadLines(Form.Workflow().WorkBasePath(), first, kPageLines);
    if (!page) return std::nullopt;
    PageFirst = first;
    Page = std::move(*page);
  }
  return Page[index - PageFirst];
}

std::string ReviewDialog::RowText(int row) {
  const std::optional<std::string> line = Line(LineOfRow(row));
  return line ? ReviewRowText(*line, Names) : std::string();
}

bool ReviewDialog::Reindex() {
  Page.clear();
  std::optional<EntryIndex> index = EntryIndex::Build(Form.Workflow().WorkBasePath(), Index.RunStart());
  if (!index) {
    Form.ReportError("can't read tempory database file\n" + Form.Workflow().WorkBasePath());
    CloseWindow(2);
    return false;
  }
  Index = std::move(*index);
  return true;
}

void ReviewDialog::CorrectSelected() {
  const int row = Rows.GetSelIndex();
  if (!IsThisRun(row)) return;
  const std::size_t index = LineOfRow(row);
  const std::optional<std::string> line = Line(index);
  const std::optional<EntryLine> entry = line ? ParseEntryLine(*line) : std::nullopt;
  if (!entry) return;
  CorrectDialog correct(Form, Names, *line, *entry);
  if (correct.Execute() != 1) return;
  const std::string corrected = FormatEntryLine(correct.Corrected());
  if (corrected == *line || !Form.ReplaceEntryLine(Index.Start(index), *line, corrected)) return;
  if (Reindex()) ShowRows(row);
}

void ReviewDialog::RemoveLast() {
  if (Index.RunCount() == 0) return;
  const std::size_t index = Index.Count() - 1;
  const std::optional<std::string> line = Line(index);
  const std::optional<EntryLine> entry = line ? ParseEntryLine(*line) : std::nullopt;
  if (!entry) return;
  char text[120];
  std::snprintf(text, sizeof text, "Remove the entry of bag %ld?\nIts label can be used for the next bag.",
                static_cast<long>(entry->bagNumber));
  if (Form.AskUser(text, "Remove entry", MbStyle::YesNo | MbStyle::IconQuestion | MbStyle::DefButton2) !=
      MbResult::Yes) {
    return;
  }
  if (!Form.RemoveEntryLine(Index.Start(index), *line)) return;
  if (Reindex()) ShowRows(0);
}

void ReviewDialog::FindBag() {
  const std::string wanted = BagToFind.GetText();
  // No number typed is no bag to look for: the field keeps the focus for one.
  if (*SkipBlanks(wanted.c_str()) == '\0') {
    if (QWidget* field = GetItem(IdBagToFind)) field->setFocus();
    return;
  }
  const std::int32_t bag = ReadNumber(wanted.c_str());
  Earlier.SetCheck(true);
  ShowRows(Rows.GetSelIndex() < 0 ? 0 : Rows.GetSelIndex());
  for (int row = 0; row < Rows.GetCount(); ++row) {
    const std::optional<std::string> line = Line(LineOfRow(row));
    const std::optional<EntryLine> entry = line ? ParseEntryLine(*line) : std::nullopt;
    if (entry && entry->bagNumber == bag) {
      Rows.SetSelIndex(row);
      EnableButtons();
      if (QWidget* rows = GetItem(IdRows)) rows->setFocus();
      return;
    }
  }
  Form.AskUser("No entry of bag " + NumberText(bag) + " in the data base.", "Find bag",
               MbStyle::IconInformation | MbStyle::Ok);
}

void ReviewDialog::PrintLabel() {
  const int row = Rows.GetSelIndex();
  if (row < 0) return;
  const std::optional<std::string> line = Line(LineOfRow(row));
  const std::optional<EntryLine> entry = line ? ParseEntryLine(*line) : std::nullopt;
  if (!entry) return;
  LabelNames names;
  names.regionCode = Form.Workflow().CurRegion().Code();
  names.regionName = Form.RegionText.GetText();
  if (const std::optional<ReviewNames::Site> site = Names.SiteOf(entry->spaceCode)) {
    names.siteCode = site->code;
    names.siteName = site->name;
  }
  names.layerName = Names.LayerName(entry->spaceCode, entry->layerNumber);
  names.taxonName = Names.TaxonName(entry->taxonNumber);
  names.boneName = Names.BoneName(entry->boneNumber);
  Form.PrintEntryLabel(*line, names);
}
