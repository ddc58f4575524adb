// The form's side of the settings: what the profile gives reaches the state and the controls,
// the colours each to its own place, and what the controls show goes back.
#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile/ProfileStore.h"
#include "platform/ui/DrawItemStruct.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/Pictures.h"
#include "tests/support/RegionFixture.h"

namespace {

// SetUp lays down the region's files but no settings. Each test then calls Start with its own
// keys, because the form reads the profile while it is being created.
class SettingsGlueTest : public FormTest {
 protected:
  void SetUp() override { region.WriteSampleRegion(); }

  // The order matters: StartForm runs the whole start-up inside Create, so a profile written after
  // it would come too late. StartQuietly queues no answers, so the keys must lead to a start
  // without boxes or choosers.
  void Start(const ProfileKeys& keys) {
    region.WriteProfile(keys);
    StartQuietly();
  }
};

// LastRegion and LastBones are absent here; a test that needs one adds it through With. The site
// and space must exist in the sample region, or the start-up would open a chooser and StartQuietly
// would fail.
const ProfileKeys kRemembered = {{"LastSite", "1"},
                                 {"LastSpace", "5"},
                                 {"LastLayer", "1"},
                                 {"LastFish", "1"},
                                 {"LastBone", "2"}};

// Takes the keys by value, so kRemembered stays unchanged and calls can be nested to add several
// keys. The pair goes at the end; an entry with the same key is not replaced.
ProfileKeys With(ProfileKeys keys, const std::string& key, const std::string& value) {
  keys.emplace_back(key, value);
  return keys;
}

// The colours seen: the fill one pixel in from the drawing's bottom right corner (inside a
// frame), and whether text shows in textColour.
struct Seen {
  QRgb fill;
  bool text;
  bool operator==(const Seen& other) const { return fill == other.fill && text == other.text; }
};

// In the 100 by 12 picture that BoxSeen draws, the fill is read at (98, 10). One pixel of exactly
// textColour counts as text, so textColour has to differ from the fill for the answer to mean
// anything.
Seen SeenIn(const QImage& image, TColor textColour) {
  return {image.pixel(image.width() - 2, image.height() - 2),
          CountOf(image, Pixel(textColour)) > 0};
}

// GoogleTest finds this overload by argument-dependent lookup and uses it when a comparison fails,
// so the message gives the colour's parts instead of raw bytes.
void PrintTo(const Seen& seen, std::ostream* os) {
  *os << "fill " << qRed(seen.fill) << "," << qGreen(seen.fill) << "," << qBlue(seen.fill)
      << (seen.text ? ", text seen" : ", no text seen");
}

// Replaces whatever the start-up put in the display, so there is text to look for even in one that
// was empty.
Seen DisplaySeen(TColourStatic& display, TColor textColour) {
  display.SetText("Wm");
  return SeenIn(Shown(*display.GetWidget()), textColour);
}

// Calls the box's drawing handler for item 0 directly, which gives either selection state without
// opening the list. The box must hold at least one item, since its text is what SeenIn looks for.
Seen BoxSeen(TTaggedCombo& box, bool selected, TColor textColour) {
  DrawItemState state;
  state.Selected = selected;
  const QImage drawn = Painted(100, 12, [&](TDC& dc) {
    box.EvDrawItem(box.GetId(),
                   {box.GetId(), 0, DrawAction::DrawEntire, state, TRect{0, 0, 100, 12}, dc});
  });
  return SeenIn(drawn, textColour);
}

TEST_F(SettingsGlueTest, RememberedValuesReachTheStateAndTheControls) {
  // No LastRegion: the region PAC is looked up.
  Start(With(kRemembered, "LastBones", "12abc"));
  EXPECT_EQ(form->RegionText.GetText(), "Pacific coast");
  EXPECT_STREQ(form->Workflow().CurRegion().Code(), "PAC");
  EXPECT_EQ(form->Workflow().Selected().SiteNo, 1);
  EXPECT_EQ(form->Workflow().Selected().SpaceNo, 5);
  EXPECT_EQ(form->Workflow().Selected().LayerNo, 1);
  EXPECT_EQ(form->Workflow().Selected().FishNo, 1);
  EXPECT_EQ(form->Workflow().Selected().BoneNo, 2);
  // Only the leading number of "12abc" counts, and the edit box shows that number rather than the
  // profile's text.
  EXPECT_EQ(form->Workflow().Selected().BonesCount, 12);
  EXPECT_EQ(form->BonesEdit.GetText(), "12");
}

TEST_F(SettingsGlueTest, EachColourGoesToItsOwnPlace) {
  // The three triples are text, fill and selected fill, in that order. All nine parts differ, so a
  // swap shows: a display or an unselected line must be filled with 4,5,6 and a selected line with
  // 7,8,9.
  Start(With(kRemembered, "BagColour", "1,2,3 4,5,6 7,8,9"));
  const TColor text{1, 2, 3};
  for (TColourStatic* shown :
       {&form->RegionText, &form->SiteText, &form->SpaceText, &form->BagText}) {
    EXPECT_EQ(DisplaySeen(*shown, text), (Seen{qRgb(4, 5, 6), true}))
        << "display " << shown->GetId();
  }
  for (TTaggedCombo* box : {&form->LayerCombo, &form->FishCombo, &form->BoneCombo}) {
    EXPECT_EQ(BoxSeen(*box, true, text), (Seen{qRgb(7, 8, 9), true})) << "box " << box->GetId();
    EXPECT_EQ(BoxSeen(*box, false, text), (Seen{qRgb(4, 5, 6), true})) << "box " << box->GetId();
  }
}

struct LabLinesCase {
  // Also becomes the suffix of the generated test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  ProfileKeys keys;
  const char* institution;  // as the screen shows them, in UTF-8
  const char* laboratory;
};

void PrintTo(const LabLinesCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class LabLinesTest : public SettingsGlueTest, public testing::WithParamInterface<LabLinesCase> {};

// Works only for a control whose widget is a QLabel, since qobject_cast gives null for any other
// class.
QString LineText(TStatic& line) { return qobject_cast<QLabel*>(line.GetWidget())->text(); }

// The form's two top lines name the lab its profile names, decoded from the lab's Windows-1252
// for the screen and shown as they stand ('&' is no mnemonic there); a profile naming no lab
// shows none, never another lab's.
TEST_P(LabLinesTest, TheTopLinesNameTheProfilesLab) {
  const LabLinesCase& c = GetParam();
  Start(c.keys);
  EXPECT_EQ(LineText(form->InstitutionText), QString::fromUtf8(c.institution));
  EXPECT_EQ(LineText(form->LaboratoryText), QString::fromUtf8(c.laboratory));
  // text() returns the '&' either way. QLabel treats it as a mnemonic only when it has a buddy, so
  // the null buddy is what shows that the character is drawn.
  for (TStatic* line : {&form->InstitutionText, &form->LaboratoryText})
    EXPECT_EQ(qobject_cast<QLabel*>(line->GetWidget())->buddy(), nullptr) << line->GetId();
}

// The first literal is split after \xE9 because a hex escape takes in every hex digit that
// follows, and the next letter, e, is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabLinesTest,
    testing::Values(LabLinesCase{"Both",
                                 With(With(kRemembered, "Institution",
                                           "Mus\xE9"
                                           "e de la Mer, Brest"),
                                      "Laboratory", "Fish & Chips Room"),
                                 "Mus\u00E9e de la Mer, Brest", "Fish & Chips Room"},
                    LabLinesCase{"Neither", kRemembered, "", ""}),
    [](const testing::TestParamInfo<LabLinesCase>& test) { return test.param.name; });

// The sample names its made-up lab, and its form looks as it did when the template carried
// those names: the guide's pictures, taken on the sample, stay as they are.
TEST_F(FormTest, TheSampleShowsItsLabAsTheTemplateOnceDid) {
  const std::string sample = std::string(BONARIX_TEST_DATA) + "/../sample";
  // copy_file fails if its target exists, so no profile may have been written before this; plain
  // FormTest writes none.
  std::filesystem::copy_file(sample + "/BONARIX.RUV", region.ProfilePath());
  std::filesystem::copy(sample + "/pacific", region.Root() + "/pacific",
                        std::filesystem::copy_options::recursive);
  // The sample's profile names its region directories relative to the working directory, so the
  // PAC line is pointed at the copy made above.
  ASSERT_TRUE(ProfileStore(region.ProfilePath())
                  .WriteText("Regions", "PAC", "Pacific coast," + region.Root() + "/pacific/"));
  StartQuietly();
  const std::vector<std::pair<int, const char*>> lines = {
      {TDlgClient::IdInstitutionText, "Northmere University, Department of Archaeology"},
      {TDlgClient::IdLaboratoryText, "Laboratory of Coastal Archaeozoology"}};
  // This is a copy, so the names put into it below do not reach the template the form was made
  // from.
  DialogTemplate named = DialogResource(CaptureFormTemplateId);
  for (ControlTemplate& control : named.Controls) {
    for (const auto& [id, text] : lines) {
      if (control.Id == id) control.Text = text;
    }
  }
  TDialog before(nullptr, named);
  ASSERT_TRUE(before.Create());
  for (const auto& [id, text] : lines) {
    EXPECT_EQ(qobject_cast<QLabel*>(form->GetItem(id))->text().toStdString(), text);
    EXPECT_EQ(form->GetItem(id)->geometry(), before.GetItem(id)->geometry()) << text;
    // Text and geometry can agree while font or alignment differ, so the drawn pixels are compared
    // too.
    EXPECT_EQ(Shown(*form->GetItem(id)), Shown(*before.GetItem(id))) << text;
  }
}

TEST_F(SettingsGlueTest, ControlsAreReadIntoTheStateWhenAsked) {
  Start(With(kRemembered, "LastBones", "2"));
  form->SelectLine(TDlgClient::IdBoneCombo, 2);
  form->BonesEdit.SetText("-3 or so");
  form->LayerCombo.ClearList();
  EXPECT_EQ(form->ReadControls(), -3);
  EXPECT_EQ(form->Workflow().Selected().BonesCount, -3);
  EXPECT_EQ(form->Workflow().Selected().BoneNo, 3);
  EXPECT_EQ(form->Workflow().Selected().FishNo, 1);
  EXPECT_EQ(form->Workflow().Selected().LayerNo, -1) << "a box without a current item";
}

TEST_F(SettingsGlueTest, WriteSettingsWritesTheCurrentSelections) {
  Start(With(kRemembered, "LastBones", "2"));
  form->SelectLine(TDlgClient::IdFishCombo, 1);
  // Only the site changes here, so LastSpace is still expected to be the 5 from the start-up.
  form->ApplySite(SiteLine(2, "WN13", "Kaikoura", 100).c_str());
  form->BonesEdit.SetText("5");
  form->WriteSettings();
  const ProfileStore profile(region.ProfilePath());
  // LastRegion was not in the profile at the start; the code of the region that was looked up is
  // written all the same.
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"LastRegion", "PAC"}, {"LastSite", "2"}, {"LastSpace", "5"}, {"LastLayer", "1"},
      {"LastFish", "2"},     {"LastBone", "2"}, {"LastBones", "5"}};
  for (const auto& [key, value] : expected)
    EXPECT_EQ(profile.ReadText("Fishes", key, "<missing>", 100), value) << key;
  EXPECT_EQ(profile.ReadText("Fishes", "NameWidth", "<missing>", 100), "<missing>");
}

}  // namespace
