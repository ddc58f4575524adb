// The region, site and space choosers against a small stand-in for the capture form, driven
// through the test seam as a person would: what each shows, what it hands back, how it fails.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "choosers/RegionDialog.h"
#include "choosers/SiteDialog.h"
#include "choosers/SpaceDialog.h"
#include "platform/ui/LabText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/UiScript.h"
#include "resources/Resources.h"
#include "tests/choosers/FakeChooserOwner.h"
#include "tests/support/RegionFixture.h"

namespace {

// The same value QListWidget::currentRow() gives for a list without a current row, so "nothing
// selected" reads alike in Shown and in a script's pick.
constexpr int kNoLine = -1;

/// What a chooser showed while it was open.
struct Shown {
  std::string Caption;
  std::string Prompt;
  std::vector<std::string> Lines;
  int Selected = kNoLine;
  bool PromptLeadsToList = false;  // the prompt's mnemonic moves the focus to the list
};

// Reads the open dialog through its control ids alone. A control that is absent or of another kind
// leaves its part of Shown at the default, so a broken template shows up as a failed expectation
// and not as a crash.
Shown Look(TDialog& dialog) {
  Shown shown;
  shown.Caption = dialog.GetCaption();
  if (auto* prompt = qobject_cast<QLabel*>(dialog.GetItem(PickListId::Prompt))) {
    shown.Prompt = ToLab(prompt->text());
    // The buddy is tested for null first: a label without one and a dialog without a list would
    // otherwise compare equal and count as a working mnemonic.
    shown.PromptLeadsToList =
        prompt->buddy() != nullptr && prompt->buddy() == dialog.GetItem(PickListId::List);
  }
  if (auto* list = qobject_cast<QListWidget*>(dialog.GetItem(PickListId::List))) {
    for (int i = 0; i < list->count(); ++i) shown.Lines.push_back(ToLab(list->item(i)->text()));
    shown.Selected = list->currentRow();
    // Qt can hold a current row that is not selected, for instance one that merely has the focus.
    // Only a selected line counts as chosen.
    if (list->selectedItems().isEmpty()) shown.Selected = kNoLine;
  }
  return shown;
}

/// Runs a chooser modally: the script notes what it shows, selects line pick (none for
/// kNoLine) and presses button. Returns the chooser's result.
template <class Chooser>
int RunChooser(FakeChooserOwner& form, Shown& shown, int pick, int button) {
  UiScript script;
  // The step has to be queued before Execute(), which is modal and returns only once the dialog is
  // closed. The lambda runs inside that call, so what it captures by reference is still alive.
  script.HandleDialog([&](TDialog& dialog) {
    // Looks before touching anything: Selected is then the state the chooser opened with, not the
    // line picked below.
    shown = Look(dialog);
    if (pick != kNoLine) dialog.SelectLine(PickListId::List, pick);
    dialog.PressButton(button);
  });
  Chooser chooser(&form);
  return chooser.Execute();
}

/// Runs a chooser that must not open: no dialog step is queued, so showing it fails the test.
template <class Chooser>
int RunUnopened(FakeChooserOwner& form) {
  UiScript script;
  Chooser chooser(&form);
  return chooser.Execute();
}

// Blanks fill the text up to width; a text longer than width would be cut to it.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// ---- Region chooser ----

TEST(RegionDialog, ListsTheProfileRegionsInFileOrderAndHandsBackKeyAndValue) {
  RegionFixture region("PAC", "Pacific coast");
  // ATL stands after PAC though it sorts before it, so the expected list tells file order from
  // sorted order. The [Fishes] key ahead of the section must not turn up as a region.
  RegionFixture::WriteBytes(region.ProfilePath(),
                            "[Fishes]\r\nNameWidth=40\r\n[Regions]\r\n"
                            "PAC=Pacific coast,data/\r\nATL=Atlantic,x/\r\n");
  FakeChooserOwner form(region);
  Shown shown;

  EXPECT_EQ(RunChooser<RegionDialog>(form, shown, 1, MbResult::Ok), MbResult::Ok);

  EXPECT_EQ(shown.Caption, "Working region");
  EXPECT_EQ(shown.Prompt, "Which &region do you wish to work in?");
  EXPECT_TRUE(shown.PromptLeadsToList) << "its '&' would show as written";
  EXPECT_EQ(shown.Lines, (std::vector<std::string>{"Pacific coast", "Atlantic"}));
  EXPECT_EQ(shown.Selected, kNoLine);
  // The list shows only the name before the comma, but the form gets the entire entry, key and
  // data directory included.
  EXPECT_EQ(form.Applied, (std::vector<std::string>{"region:ATL=Atlantic,x/"}));
}

// Ok without a selected line is not a plain Ok: Execute() gives 0, and the form is still called,
// with an empty text. An owner has to cope with that empty entry.
TEST(RegionDialog, WithoutRegionsListsNothingAndSaysNothing) {
  RegionFixture region;
  RegionFixture::WriteBytes(region.ProfilePath(), "[Fishes]\r\nNameWidth=40\r\n");
  FakeChooserOwner form(region);
  Shown shown;

  EXPECT_EQ(RunChooser<RegionDialog>(form, shown, kNoLine, MbResult::Ok), 0);

  EXPECT_TRUE(shown.Lines.empty());
  EXPECT_TRUE(form.Errors.empty());
  EXPECT_EQ(form.Applied, (std::vector<std::string>{"region:"}));
}

// The limit covers key, '=' and value together. "LNG=" takes 4 characters and leaves 195 for the
// value. A key of 198 and its '=' fill all 199, so no value is left, and a key of 250 is itself
// cut to 198 so that the '=' still fits.
TEST(RegionDialog, EntryNeverExceeds199Characters) {
  struct Case {
    const char* what;
    std::string key;
    std::string value;
    std::string entry;
  };
  const std::string longValue(300, 'v');
  const std::string longKey(250, 'K');
  const std::vector<Case> cases = {
      {"long value", "LNG", longValue, "LNG=" + longValue.substr(0, 195)},
      {"key of 198", longKey.substr(0, 198), "Name,d/", longKey.substr(0, 198) + "="},
      {"key longer than the entry", longKey, "Name,d/", longKey.substr(0, 198) + "="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegionFixture region;
    RegionFixture::WriteBytes(region.ProfilePath(),
                              "[Regions]\r\n" + c.key + "=" + c.value + "\r\n");
    FakeChooserOwner form(region);
    Shown shown;

    EXPECT_EQ(RunChooser<RegionDialog>(form, shown, 0, MbResult::Ok), MbResult::Ok);

    ASSERT_EQ(form.Applied.size(), 1u);
    EXPECT_EQ(form.Applied[0], "region:" + c.entry);
  }
}

// ---- Site chooser ----

class SiteDialogTest : public testing::Test {
 protected:
  void SetUp() override { form.WorkBagPath = region.WorkPath("delme.bag"); }

  // Writes a header line, the count and one line for each site. Without a count the true number is
  // written; a given one may contradict the records that follow.
  void WriteBagCopy(const std::vector<std::string>& sites, std::optional<std::int32_t> count) {
    std::string bytes = "Sites and bags\r\n" +
                        std::to_string(count.value_or(static_cast<std::int32_t>(sites.size()))) +
                        "\r\n";
    for (const std::string& site : sites) bytes += site + "\r\n";
    RegionFixture::WriteBytes(form.WorkBagPath, bytes);
  }

  // Declared before form, which is built from it; members are constructed in this order.
  RegionFixture region;
  FakeChooserOwner form{region};
};

TEST_F(SiteDialogTest, ListsSiteNamesOfTheWorkingCopyAndHandsBackTheLine) {
  const std::vector<std::string> sites = {SiteLine(1, "WN12", "Wairau Bar", 17),
                                          SiteLine(2, "WN13", "Kaikoura", 100),
                                          SiteLine(3, "OT01", "Shag River", 5)};
  WriteBagCopy(sites, std::nullopt);
  Shown shown;

  EXPECT_EQ(RunChooser<SiteDialog>(form, shown, 1, MbResult::Ok), MbResult::Ok);

  EXPECT_EQ(shown.Caption, "Current site");
  EXPECT_EQ(shown.Prompt, "Which site do you wish to work with?");
  // A site's name is shown as its full 40-column field, trailing blanks included.
  EXPECT_EQ(shown.Lines, (std::vector<std::string>{Padded("Wairau Bar", 40), Padded("Kaikoura", 40),
                                                   Padded("Shag River", 40)}));
  EXPECT_EQ(shown.Selected, kNoLine);
  EXPECT_EQ(form.Applied, (std::vector<std::string>{"site:" + sites[1]}));
}

TEST_F(SiteDialogTest, TheCountBoundsTheList) {
  struct Case {
    std::int32_t count;
    size_t lines;
  };
  const std::vector<std::string> sites = {SiteLine(1, "WN12", "Wairau Bar", 17),
                                          SiteLine(2, "WN13", "Kaikoura", 100),
                                          SiteLine(3, "OT01", "Shag River", 5)};
  // With three records in the file, a count of 2 hides the third, a count of 5 stops at the end of
  // the file, and -1 sets no bound.
  for (const Case& c : std::vector<Case>{{2, 2}, {5, 3}, {-1, 3}}) {
    SCOPED_TRACE(c.count);
    WriteBagCopy(sites, c.count);
    Shown shown;
    EXPECT_EQ(RunChooser<SiteDialog>(form, shown, kNoLine, MbResult::Cancel), MbResult::Cancel);
    EXPECT_EQ(shown.Lines.size(), c.lines);
  }
  // The form is shared by all three rounds, so this holds for each of them: Cancel hands nothing
  // back.
  EXPECT_TRUE(form.Applied.empty());
}

// The cut is silent: the line is still listed and can be chosen, and the form receives its first
// 254 characters.
TEST_F(SiteDialogTest, AValueLongerThan254CharactersIsCut) {
  std::string site = SiteLine(1, "WN12", "Wairau Bar", 17);
  site.resize(300, 'x');
  WriteBagCopy({site}, std::nullopt);
  Shown shown;

  EXPECT_EQ(RunChooser<SiteDialog>(form, shown, 0, MbResult::Ok), MbResult::Ok);

  EXPECT_EQ(form.Applied, (std::vector<std::string>{"site:" + site.substr(0, 254)}));
}

// ---- Space chooser ----

class SpaceDialogTest : public testing::Test {
 protected:
  // Trench lies between the two WN12 spaces, so a place in the filtered list differs from the
  // place in the file. Space 6 has no layers and must be offered all the same; "wn12C" shows that
  // the site code is matched by case.
  void SetUp() override {
    region.WriteSpaces(
        {{SpaceLine(5, "WN12A", "Square A"), {LayerLine(1, "Topsoil"), LayerLine(2, "Midden")}},
         {SpaceLine(7, "WN13A", "Trench"), {LayerLine(4, "Sand")}},
         {SpaceLine(6, "WN12B", "Square B"), {}},
         {SpaceLine(8, "wn12C", "Lower case"), {LayerLine(5, "Clay")}}});
  }

  RegionFixture region;
  FakeChooserOwner form{region};
};

TEST_F(SpaceDialogTest, OffersOnlyTheSpacesOfTheCurrentSite) {
  form.SiteCode = "WN12";
  Shown shown;

  EXPECT_EQ(RunChooser<SpaceDialog>(form, shown, 1, MbResult::Ok), MbResult::Ok);

  EXPECT_EQ(shown.Caption, "Current space");
  EXPECT_EQ(shown.Prompt, "Which space do you wish to work with?");
  EXPECT_EQ(shown.Lines, (std::vector<std::string>{"Square A", "Square B"}));
  EXPECT_EQ(shown.Selected, kNoLine);
  EXPECT_EQ(form.Applied, (std::vector<std::string>{"space:" + SpaceLine(6, "WN12B", "Square B")}));
}

// An empty site code filters nothing, so the lower-case space appears too. Ok without a selection
// gives 0 and an empty text, as in the region chooser.
TEST_F(SpaceDialogTest, WithoutASiteCodeOffersEverySpace) {
  Shown shown;

  EXPECT_EQ(RunChooser<SpaceDialog>(form, shown, kNoLine, MbResult::Ok), 0);

  EXPECT_EQ(shown.Lines,
            (std::vector<std::string>{"Square A", "Trench", "Square B", "Lower case"}));
  EXPECT_EQ(form.Applied, (std::vector<std::string>{"space:"}));
}

TEST_F(SpaceDialogTest, ShowsTheWholeRestOfTheLineFromTheNameColumn) {
  // 86 characters, well past the 40 columns a site's name is held to: a space's name runs to the
  // end of its line.
  const std::string longName = "Square A, north half, " + std::string(60, '-') + " end";
  // Space 12 with one blank before its code (k = 1): the name starts in column 13.
  region.WriteSpaces({{"  12 WN12A   " + longName, {}}});
  // With a site code set, the space is listed only if its code, too, is found in the shifted
  // column.
  form.SiteCode = "WN12";
  Shown shown;

  RunChooser<SpaceDialog>(form, shown, kNoLine, MbResult::Cancel);

  EXPECT_EQ(shown.Lines, (std::vector<std::string>{longName}));
}

// ---- Failures shared by the site and space choosers ----

enum class Chooser { Site, Space };

struct FailureCase {
  const char* what;
  Chooser chooser;
  bool fileExists;
  std::string message;  // "<path>" stands for the path of the file looked for
};

// The result is the same as when the user cancels, so only the reported error tells the two apart.
// Nothing is handed to the form in either failure.
TEST(ChooserFailure, AMissingFileOrACountOf0IsReportedAndEndsTheChooserWith2) {
  const std::vector<FailureCase> cases = {
      {"no bag copy", Chooser::Site, false, "unable to find bag file\n<path>"},
      {"bag count 0", Chooser::Site, true, "Bag data file bad format or empty"},
      {"no EQUIV.DAT", Chooser::Space, false, "unable to find space file\n<path>"},
      {"space count 0", Chooser::Space, true, "Space data file bad format or empty"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    RegionFixture region;
    FakeChooserOwner form(region);
    form.WorkBagPath = region.WorkPath("delme.bag");
    const std::string path =
        c.chooser == Chooser::Site ? form.WorkBagPath : region.FilePath("EQUIV.DAT");
    // A count of 0 with records after it: the count alone decides.
    if (c.fileExists) {
      RegionFixture::WriteBytes(path,
                                "Header\r\n0\r\n" + SiteLine(1, "WN12", "Wairau Bar", 17) + "\r\n");
    }

    const int result =
        c.chooser == Chooser::Site ? RunUnopened<SiteDialog>(form) : RunUnopened<SpaceDialog>(form);

    EXPECT_EQ(result, MbResult::Cancel);
    std::string message = c.message;
    // The path is known only once the case's own fixture exists. The two "bad format" messages
    // hold no mark and stay as they are.
    if (const size_t at = message.find("<path>"); at != std::string::npos)
      message.replace(at, 6, path);
    EXPECT_EQ(form.Errors, (std::vector<std::string>{message}));
    EXPECT_TRUE(form.Applied.empty());
  }
}

}  // namespace
