// Typing in the form's taxon list, on the sample regions as a lab runs them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <memory>
#include <string>

#include "capture/TDlgClient.h"
#include "platform/ui/UiScript.h"
#include "refdata/TextUtils.h"
#include "resources/Resources.h"
#include "tests/reliability/SampleCopy.h"

namespace {

TEST(FormTyping, AWordTypedInTheTaxonListMakesItsTaxonCurrentAndShowsItsFamily) {
  SampleCopy sample;
  UiScript script;
  TDlgClient form(nullptr, CaptureFormTemplateId);
  form.Create();
  ASSERT_TRUE(form.IsWindow());
  ASSERT_TRUE(script.Events().empty()) << "the start-up asked something";
  form.FishCombo.SetTypingClock([] { return std::int64_t{0}; });  // every key within the interval
  form.SelectLine(TDlgClient::IdFishCombo, 0);  // the spiny dogfish, away from the remembered coho
  // Starting from taxon 101 makes sure that 302 below comes from the typing.
  ASSERT_EQ(form.Workflow().Selected().FishNo, 101);
  // rfind limited to position 0 gives 0 exactly when the text starts with the name. SkipBlanks is
  // given a temporary's characters, so its result is copied within the same expression.
  ASSERT_EQ(std::string(SkipBlanks(form.FamilyText.GetText().c_str())).rfind("Squalidae", 0), 0u);
  form.GetWidget()->show();
  auto* box = static_cast<QComboBox*>(form.GetItem(TDlgClient::IdFishCombo));
  // The window is shown first because a hidden widget does not get the focus.
  box->setFocus();

  // The word stands after the Latin name, so the search is not limited to how an item begins.
  QTest::keyClicks(box, "coho");

  EXPECT_EQ(box->currentText().trimmed(), "Oncorhynchus kisutch, coho salmon");
  EXPECT_EQ(form.FishCombo.GetTag(), 302);
  EXPECT_EQ(form.Workflow().Selected().FishNo, 302) << "what a save takes";
  EXPECT_EQ(std::string(SkipBlanks(form.FamilyText.GetText().c_str())).rfind("Salmonidae", 0), 0u)
      << form.FamilyText.GetText();
  EXPECT_TRUE(script.Events().empty());

  // The first Esc is used up by the typed text, so the taxon stays; the second ends the form.
  QTest::keyClick(box, Qt::Key_Escape);
  ASSERT_TRUE(form.IsWindow()) << "Esc while typing only starts the text anew";
  EXPECT_EQ(form.FishCombo.GetTag(), 302);
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_FALSE(form.IsWindow()) << "Esc with nothing typed ends the form, as Exit does";
}

}  // namespace
