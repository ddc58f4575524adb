// "Re&view entries": this run's entries corrected or the last removed in the working copy only,
// through the windows as the user works them; a failed write changes nothing, and the end of
// the run decides as for saved entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QWidget>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "capture/CorrectDialog.h"
#include "capture/ReviewDialog.h"
#include "platform/files/FileFaults.h"
#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/MessageBox.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/labels/PdfReadBack.h"
#include "tests/support/Pictures.h"
#include "tests/support/RegionFixture.h"

namespace {

// The line that a save of bag 18 adds to the database copy with the choices SetUp puts in the
// profile. It follows kEntry17 there.
const std::string kEntry18 = Entry(18);

// An id without an item counts as disabled, so the null item is not used.
bool Enabled(TDialog& dialog, int id) {
  return dialog.GetItem(id) && dialog.GetItem(id)->isEnabled();
}

// Sends the press straight to the widget, whether or not it has the focus. sendEvent delivers
// before it returns, so a window opened by the key has already been worked and closed when the
// next statement runs.
void Press(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

/// A click of the left button in the middle of widget, as the person's: the focus goes where the
/// widget's focus policy lets a click take it.
void Click(QWidget* widget) {
  const QPointF middle = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(middle);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The buttons held are those after the event: the left one during the press, none once it is
    // released.
    QMouseEvent event(type, middle, global, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

/// The sample region with two bags saved this run (17 and 18: context 2 Midden, bone 3
/// Vertebra, four bones, taxon 2 Snapper), the site's counter at 19.
class ReviewTest : public FormTest {
 protected:
  void SetUp() override { WriteRegion(""); }
  // The faults are static and outlive the fixture, so one left armed would strike a later test.
  void TearDown() override { FileFaults::Reset(); }

  // Writes the whole region afresh, so a test may call it again after SetUp to add a section, as
  // long as the form has not started. The tail goes on after RememberInProfile has put its values
  // in the profile.
  void WriteRegion(const std::string& profileTail) {
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    RegionFixture::WriteBytes(region.ProfilePath(), Bytes(region.ProfilePath()) + profileTail);
  }
  // Each save raises one box, answered Ok in advance. The final check fixes the state that the
  // later comparisons start from. A failed ASSERT here leaves only this helper, not the calling
  // test.
  void StartAndSaveTwo() {
    StartQuietly();
    for (int i = 0; i < 2; ++i) {
      script.AnswerBox(MbResult::Ok);
      form->PressButton(TDlgClient::IdSaveEntry);
    }
    ASSERT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17 + kEntry18);
    // Marks where the boxes of the saves end, so that NewBoxes returns just what the review
    // raised.
    seen = script.Boxes().size();
  }
  /// Opens the review and works it; work ends it. then queues the steps that come after the
  /// review's own (its windows and boxes, in the order they appear).
  void Review(std::function<void(ReviewDialog&)> work, const std::function<void()>& then = {}) {
    // The work is queued before the button is pressed, because the review runs inside that press.
    // It is moved into the handler, which is called only later.
    script.HandleDialog([work = std::move(work)](TDialog& dialog) {
      ASSERT_EQ(dialog.GetCaption(), "Review entries");
      // Casting to a reference throws when the window is of another type, so a wrong window cannot
      // be worked by mistake.
      work(dynamic_cast<ReviewDialog&>(dialog));
    });
    // Queued after the review's own handler and before the press, since the script's steps are
    // used in the order they were queued.
    if (then) then();
    form->PressButton(TDlgClient::IdReviewEntries);
  }
  /// Queues the work of the "Correct entry" window that the review opens next.
  void ThenCorrect(std::function<void(CorrectDialog&)> work) {
    // Meant to be called from the second argument of Review. Called earlier, it would stand in the
    // queue before the review and meet the wrong window.
    script.HandleDialog([work = std::move(work)](TDialog& dialog) {
      ASSERT_EQ(dialog.GetCaption(), "Correct entry");
      work(dynamic_cast<CorrectDialog&>(dialog));
    });
  }
  /// Corrects the entry of bag 17 (the second row) as work sets it, and closes the review.
  void CorrectBag17(std::function<void(CorrectDialog&)> work, std::function<void()> then = {}) {
    // Rows are listed newest first, so bag 18 is row 0 and bag 17 row 1. The press of IdCorrect
    // returns when the correction has closed, and the next line then closes the review.
    Review(
        [](ReviewDialog& review) {
          review.Rows.SetSelIndex(1);
          review.PressButton(ReviewDialog::IdCorrect);
          review.PressButton(MbResult::Cancel);  // "Close"
        },
        [&] {
          ThenCorrect(work);
          if (then) then();
        });
  }
  // The mark does not move, so the boxes of several reviews in one test add up. A test that skips
  // StartAndSaveTwo has a mark of 0 and gets the boxes of its saves as well.
  std::vector<UiScript::Event> NewBoxes() const {
    const std::vector<UiScript::Event> boxes = script.Boxes();
    return std::vector<UiScript::Event>(boxes.begin() + static_cast<long>(seen), boxes.end());
  }

  size_t seen = 0;
};

TEST_F(ReviewTest, ListsThisRunsEntriesNewestFirstWithTheirNames) {
  StartAndSaveTwo();
  Review([](ReviewDialog& review) {
    ASSERT_EQ(review.Rows.GetCount(), 2);
    // The entry's line holds only numbers for context, bone and taxon; the row shows the names
    // found for them.
    EXPECT_EQ(review.Rows.GetString(0), "    18  WN12A    Midden  4 x Vertebra  Snapper");
    EXPECT_EQ(review.Rows.GetString(1), "    17  WN12A    Midden  4 x Vertebra  Snapper");
    EXPECT_EQ(review.Rows.GetSelIndex(), 0);
    review.PressButton(MbResult::Cancel);
  });
}

TEST_F(ReviewTest, CorrectsTheBonesBoneAndTaxonOfAnEntryAndNothingElse) {
  StartAndSaveTwo();
  CorrectBag17([](CorrectDialog& correct) {
    EXPECT_EQ(correct.LayerCombo.GetTag(), 2);
    EXPECT_EQ(correct.LayerCombo.GetCount(), 2) << "the contexts of the entry's space";
    EXPECT_EQ(correct.BoneCombo.GetTag(), 3);
    EXPECT_EQ(correct.FishCombo.GetTag(), 2);
    EXPECT_EQ(correct.BonesEdit.GetText(), "4");
    // The ids of the count buttons run on from IdBones1, which stands for one bone, so adding 4
    // gives the button for five.
    correct.PressButton(TDlgClient::IdBones1 + 4);  // "&5"
    correct.SelectLine(TDlgClient::IdLayerCombo, 0);
    correct.SelectLine(TDlgClient::IdBoneCombo, 0);
    correct.SelectLine(TDlgClient::IdFishCombo, 0);
    correct.PressButton(MbResult::Ok);
  });
  // After the code the fields are space, context, bone, bones, taxon and bag. Context goes from 2
  // to 1, bone from 3 to 1, bones from 4 to 5 and taxon from 2 to 1, while space 5 and bag 17
  // stay.
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")),
            kBase + "WN12A       5     1     1     5     1    17\r\n" + kEntry18);
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(19));
  EXPECT_TRUE(NewBoxes().empty());
  // The form's own selections stay.
  EXPECT_EQ(form->LayerCombo.GetTag(), 2);
  // The correction window uses ids of the form's own controls, so a change that reached the form
  // by mistake would show here.
  EXPECT_EQ(form->BoneCombo.GetTag(), 3);
  EXPECT_EQ(form->FishCombo.GetTag(), 2);
  EXPECT_EQ(form->BonesEdit.GetText(), "4");
  EXPECT_EQ(form->BagText.GetText(), "19");
}

// The entry's context, bone and taxon are found by their numbers, never by their names: a name
// that begins another ("Otolith", "Otolith, sagitta") is not taken for it, and a number gone
// from its list leaves that list without an item, which Ok refuses as a save would.
TEST_F(ReviewTest, TheCorrectionOpensOnTheEntrysOwnItems) {
  // Bone 23 stands after the longer name on purpose: a search for an item beginning with "Otolith"
  // could stop at index 1, bone 16, while the right item is at index 2.
  region.WriteList("ANAT.DAT", {BoneLine(1, "Dentary"), BoneLine(16, "Otolith, sagitta"),
                                BoneLine(23, "Otolith")});
  region.RememberInProfile(1, 5, 2, 2, 23, "4");
  StartQuietly();
  script.AnswerBox(MbResult::Ok);
  form->PressButton(TDlgClient::IdSaveEntry);
  const std::string saved = "WN12A       5     2    23     4     2    17\r\n";
  ASSERT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + saved);
  // The single entry is selected when the review opens, so no row is chosen here. The argument
  // boxes is the number of message boxes the correction will raise, each answered Ok.
  auto correctTheOnlyEntry = [&](std::function<void(CorrectDialog&)> work, int boxes) {
    Review(
        [](ReviewDialog& review) {
          review.PressButton(ReviewDialog::IdCorrect);
          review.PressButton(MbResult::Cancel);  // "Close"
        },
        [&] {
          ThenCorrect(work);
          for (int i = 0; i < boxes; ++i) script.AnswerBox(MbResult::Ok);
        });
  };
  correctTheOnlyEntry(
      [](CorrectDialog& correct) {
        EXPECT_EQ(correct.BoneCombo.GetTag(), 23);
        EXPECT_EQ(correct.BoneCombo.GetSelIndex(), 2);
        // Only the count is changed, so the 23 in the line checked below was carried through from
        // the item selected on opening.
        correct.BonesEdit.SetText("5");
        correct.PressButton(MbResult::Ok);
      },
      0);
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")),
            kBase + "WN12A       5     2    23     5     2    17\r\n");

  // The file changes while the form is running and its lists are not loaded again. The next
  // correction already lacks bone 23, so it does not take its items from the form's earlier
  // loading.
  region.WriteList("ANAT.DAT", {BoneLine(1, "Dentary"), BoneLine(16, "Otolith, sagitta")});
  correctTheOnlyEntry(
      [](CorrectDialog& correct) {
        EXPECT_EQ(correct.BoneCombo.GetTag(), -1);
        EXPECT_EQ(correct.BoneCombo.GetSelIndex(), -1) << "nothing shown that Ok would not take";
        correct.PressButton(MbResult::Ok);
        // The refusal leaves the window open. It has to be cancelled, or the press that opened it
        // would not return to the review.
        ASSERT_TRUE(correct.IsWindow());
        correct.PressButton(MbResult::Cancel);
      },
      1);
  EXPECT_EQ(script.Boxes().back().Text, "Error: Please select a nice juicy bone\nData not saved");
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")),
            kBase + "WN12A       5     2    23     5     2    17\r\n");
}

TEST_F(ReviewTest, ALineWhoseLengthChangesIsRewrittenWithTheRestAfterIt) {
  StartAndSaveTwo();
  CorrectBag17([](CorrectDialog& correct) {
    // A count normally takes a blank and five places. Six digits make this line one byte longer,
    // so the entry of bag 18 has to move by one byte and still arrive whole.
    correct.BonesEdit.SetText("123456");
    correct.PressButton(MbResult::Ok);
  });
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")),
            kBase + "WN12A       5     2     3 123456     2    17\r\n" + kEntry18);
}

TEST_F(ReviewTest, CancelOrAnOkWithoutAChangeOrARefusedCheckChangesNothing) {
  StartAndSaveTwo();
  CorrectBag17([](CorrectDialog& correct) {
    correct.BonesEdit.SetText("9");
    correct.PressButton(MbResult::Cancel);
  });
  // No answer is queued for this one: Ok with nothing changed closes the window without a box.
  CorrectBag17([](CorrectDialog& correct) { correct.PressButton(MbResult::Ok); });
  CorrectBag17(
      [](CorrectDialog& correct) {
        // Text that is not a number is refused with the same message as a count of no bones.
        correct.BonesEdit.SetText("none");
        correct.PressButton(MbResult::Ok);  // refused: the window stays
        ASSERT_TRUE(correct.IsWindow());
        correct.PressButton(MbResult::Cancel);
      },
      [&] { script.AnswerBox(MbResult::Ok); });
  // The one box belongs to the refused Ok; neither the Cancel nor the unchanged Ok raised any.
  ASSERT_EQ(NewBoxes().size(), 1u);
  EXPECT_EQ(NewBoxes()[0].Text, "Error: No bones in a bag is just silly!\nData not saved");
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17 + kEntry18);
}

TEST_F(ReviewTest, RemovesTheLastEntriesAndGivesTheirNumbersBackButNeverAnEarlierRunsOne) {
  StartAndSaveTwo();
  Review(
      [](ReviewDialog& review) {
        review.Rows.SetSelIndex(1);  // the selection does not matter: the newest goes
        review.PressButton(ReviewDialog::IdRemoveLast);  // No
        EXPECT_EQ(review.Rows.GetCount(), 2);
        review.PressButton(ReviewDialog::IdRemoveLast);
        EXPECT_EQ(review.Rows.GetCount(), 1);
        review.PressButton(ReviewDialog::IdRemoveLast);
        // Both entries of this run are gone, but the database copy still holds the earlier run's
        // bag 16. The button goes by this run's entries, not by whether the copy is empty.
        EXPECT_EQ(review.Rows.GetCount(), 0);
        EXPECT_FALSE(Enabled(review, ReviewDialog::IdRemoveLast))
            << "the earlier run's entry stays";
        review.PressButton(MbResult::Cancel);
      },
      [&] { script.AnswerBox(MbResult::No).AnswerBox(MbResult::Yes).AnswerBox(MbResult::Yes); });
  const std::vector<UiScript::Event> boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Text, "Remove the entry of bag 18?\nIts label can be used for the next bag.");
  EXPECT_EQ(boxes[0].Caption, "Remove entry");
  EXPECT_EQ(boxes[0].Style, MbStyle::YesNo | MbStyle::IconQuestion | MbStyle::DefButton2);
  EXPECT_EQ(boxes[2].Text, "Remove the entry of bag 17?\nIts label can be used for the next bag.");
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase);
  // The counter went back one step for each removal, from 19 to 18 to 17, and the form's bag
  // number below follows it.
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(17));
  EXPECT_EQ(form->BagText.GetText(), "17");

  // The number given back is given again, with no notice of numbers in use.
  script.AnswerBox(MbResult::Ok);
  form->PressButton(TDlgClient::IdSaveEntry);
  // Four boxes since the mark: the three questions and the one of this save. A notice of numbers
  // in use would make a fifth.
  EXPECT_EQ(script.Boxes().size(), seen + 4);
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17);
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(18));
}

TEST_F(ReviewTest, AFailedWriteIsReportedAndLeavesBothCopiesAsTheyWere) {
  StartAndSaveTwo();
  Review(
      [](ReviewDialog& review) {
        review.Rows.SetSelIndex(1);
        review.PressButton(ReviewDialog::IdCorrect);
        // Also clears the write failure armed in the correction, so that only the rename can fail
        // during the removal.
        FileFaults::Reset();
        // The removal puts its result in place by a rename. Failing there, after the question was
        // answered Yes, must leave the old copy under its name and both rows in the list.
        FileFaults::FailNth(FileOp::Rename, 1, EIO);
        review.PressButton(ReviewDialog::IdRemoveLast);
        FileFaults::Reset();
        EXPECT_EQ(review.Rows.GetCount(), 2);
        review.PressButton(MbResult::Cancel);
      },
      [&] {
        ThenCorrect([](CorrectDialog& correct) {
          // The new count makes the line longer, so this takes the path on which the rest of the
          // file is rewritten too.
          correct.BonesEdit.SetText("123456");
          FileFaults::Reset();
          FileFaults::FailNth(FileOp::Write, 1, ENOSPC);
          correct.PressButton(MbResult::Ok);
        });
        // In the order of use: Ok to the report of the failed correction, Yes to removing bag 18,
        // Ok to the report of the failed removal.
        script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Yes).AnswerBox(MbResult::Ok);
      });
  const std::vector<UiScript::Event> boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  const std::string report = "Error: can't update tempory database file\n" +
                             form->Workflow().WorkBasePath() + "\nThe entry is as it was";
  EXPECT_EQ(boxes[0].Text, report);
  EXPECT_EQ(boxes[0].Caption, "Ouch, that hurt");
  EXPECT_EQ(boxes[2].Text, report);
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17 + kEntry18);
  // The counter must not drop when the entry could not be removed: bag 18 is still in the copy,
  // and giving its number again would make two entries of it.
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(19));
  EXPECT_EQ(form->BagText.GetText(), "19");
}

// The parameter is the answer to the question at the end of the run.
class ReviewEndTest : public ReviewTest, public testing::WithParamInterface<int> {};

TEST_P(ReviewEndTest, TheEndOfTheRunKeepsOrDropsTheCorrections) {
  const int answer = GetParam();
  {
    StartAndSaveTwo();
    CorrectBag17([](CorrectDialog& correct) {
      correct.PressButton(TDlgClient::IdBones1 + 4);  // "&5"
      correct.PressButton(MbResult::Ok);
    });
    script.AnswerBox(answer);
    form->PressButton(TDlgClient::IdExit);
    EXPECT_EQ(script.Boxes().back().Text, "Save changes to the data base?");
    // Until this answer the correction exists only in the working copy. Yes puts that copy in
    // place with bag 17 at five bones; No leaves the region's file as it was before the run.
    EXPECT_EQ(Bytes(region.FilePath("BASE.DAT")),
              answer == MbResult::Yes
                  ? kBase + "WN12A       5     2     3     5     2    17\r\n" + kEntry18
                  : kBase);
    // The bag file follows the same answer: 19 after the two saves, or 17 as the run found it.
    EXPECT_EQ(Bytes(region.FilePath("BAG.DAT")), BagFile(answer == MbResult::Yes ? 19 : 17));
  }
}

INSTANTIATE_TEST_SUITE_P(YesOrNo, ReviewEndTest, testing::Values(MbResult::Yes, MbResult::No));

TEST_F(ReviewTest, EarlierEntriesAreShownReadOnlyAndFindBagGoesToOne) {
  StartAndSaveTwo();
  Review(
      [](ReviewDialog& review) {
        // The button switches: this press adds the earlier run's bag 16 below the two rows of this
        // run, and the press further down takes it away again.
        review.PressButton(ReviewDialog::IdEarlier);
        ASSERT_EQ(review.Rows.GetCount(), 3);
        EXPECT_EQ(review.Rows.GetString(2), "    16  WN12A    Topsoil  2 x Dentary  Cod");
        review.BagToFind.SetText("16");
        review.PressButton(ReviewDialog::IdFindBag);
        EXPECT_EQ(review.Rows.GetSelIndex(), 2);
        EXPECT_FALSE(Enabled(review, ReviewDialog::IdCorrect));
        // Enter on an earlier entry opens nothing (a window would be one the script did not
        // expect).
        Press(review.GetItem(ReviewDialog::IdRows), Qt::Key_Return);
        // No entry has this number, so the search ends in the one box for which an answer is
        // queued.
        review.BagToFind.SetText("99");
        review.PressButton(ReviewDialog::IdFindBag);
        review.PressButton(ReviewDialog::IdEarlier);
        EXPECT_EQ(review.Rows.GetCount(), 2);
        review.PressButton(MbResult::Cancel);
      },
      [&] { script.AnswerBox(MbResult::Ok); });
  ASSERT_EQ(NewBoxes().size(), 1u);
  EXPECT_EQ(NewBoxes()[0].Text, "No entry of bag 99 in the data base.");
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17 + kEntry18);
}

// A Find bag with no number typed looks for nothing: no box, no change of the rows, and the
// focus back in the field for the number, also after a click moved it to the button.
TEST_F(ReviewTest, FindBagWithNoNumberSaysNothingAndKeepsTheFocusInTheField) {
  StartAndSaveTwo();
  Review([](ReviewDialog& review) {
    QWidget* window = review.GetWidget();
    window->show();
    // A widget has the focus only in the active window. The window is therefore shown and
    // activated, and the pending events are handled before the focus is checked.
    window->activateWindow();
    QApplication::processEvents();
    QWidget* field = review.GetItem(ReviewDialog::IdBagToFind);
    // A field holding only blanks counts as empty.
    for (const char* typed : {"", "   "}) {
      review.BagToFind.SetText(typed);
      field->setFocus(Qt::MouseFocusReason);
      ASSERT_TRUE(field->hasFocus()) << "no focus on this platform";
      // A real click is needed here: PressButton sends no mouse event, so it would not show where
      // a click leaves the focus.
      Click(review.GetItem(ReviewDialog::IdFindBag));
      EXPECT_TRUE(field->hasFocus()) << "\"" << typed << "\"";
      EXPECT_EQ(review.Rows.GetCount(), 2) << "earlier entries not shown";
      EXPECT_EQ(review.Rows.GetSelIndex(), 0);
    }
    review.PressButton(MbResult::Cancel);
  });
  EXPECT_TRUE(NewBoxes().empty());
}

// The correction's lists are the form's lists: drawn in the profile's BagColour, as the form
// draws its own, not in the lists' built-in red on dark grey.
TEST_F(ReviewTest, TheCorrectionsListsHaveTheFormsColours) {
  // The profile is written again with the same remembered numbers, this time with BagColour. It
  // has to be in place before the form starts.
  region.WriteProfile({{"LastSite", "1"},
                       {"LastSpace", "5"},
                       {"LastLayer", "2"},
                       {"LastFish", "2"},
                       {"LastBone", "3"},
                       {"LastBones", "4"},
                       {"BagColour", "1,2,3 4,5,6 7,8,9"}});
  StartAndSaveTwo();
  CorrectBag17([](CorrectDialog& correct) {
    for (TTaggedCombo* box : {&correct.LayerCombo, &correct.BoneCombo, &correct.FishCombo}) {
      for (const bool selected : {true, false}) {
        DrawItemState state;
        state.Selected = selected;
        const QImage drawn = Painted(100, 12, [&](TDC& dc) {
          box->EvDrawItem(box->GetId(), {box->GetId(), 0, DrawAction::DrawEntire, state,
                                         TRect{0, 0, 100, 12}, dc});
        });
        // Of the three colours in BagColour the first is the text, the second the background and
        // the third the background of the selected line. The text keeps its colour in both states.
        const QRgb fill = selected ? qRgb(7, 8, 9) : qRgb(4, 5, 6);
        EXPECT_EQ(drawn.pixel(drawn.width() - 2, drawn.height() - 2), fill)
            << "box " << box->GetId();
        // Only the presence of the colour is checked, since the number of text pixels depends on
        // the font.
        EXPECT_GT(CountOf(drawn, qRgb(1, 2, 3)), 0)
            << "box " << box->GetId() << ": text in the profile's colour";
      }
    }
    correct.PressButton(MbResult::Cancel);
  });
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17 + kEntry18);
}

TEST_F(ReviewTest, EnterOrADoubleClickCorrectsAndEscapeCloses) {
  StartAndSaveTwo();
  Review(
      [](ReviewDialog& review) {
        QWidget* rows = review.GetItem(ReviewDialog::IdRows);
        // End goes to the last row, bag 17, and Return opens it. Home then goes back to bag 18 for
        // the double click, so the two corrections land in different lines.
        Press(rows, Qt::Key_End);
        EXPECT_EQ(review.Rows.GetSelIndex(), 1);
        Press(rows, Qt::Key_Return);
        Press(rows, Qt::Key_Home);
        EXPECT_EQ(review.Rows.GetSelIndex(), 0);
        auto* view = qobject_cast<QListView*>(rows);
        // The signal is emitted directly for the current row, as the view would do on a double
        // click.
        emit view->doubleClicked(view->currentIndex());
        Press(rows, Qt::Key_Escape);
      },
      [&] {
        // The first window queued belongs to bag 17, opened with Return, and the second to bag 18.
        // Exchanging them would exchange the counts 6 and 7 in the lines below.
        ThenCorrect([](CorrectDialog& correct) {
          correct.BonesEdit.SetText("6");
          correct.PressButton(MbResult::Ok);
        });
        ThenCorrect([](CorrectDialog& correct) {
          correct.BonesEdit.SetText("7");
          // Return in the count field acts as Ok.
          Press(correct.GetItem(TDlgClient::IdBonesEdit), Qt::Key_Return);
        });
      });
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")),
            kBase + "WN12A       5     2     3     6     2    17\r\n" +
                "WN12A       5     2     3     7     2    18\r\n");
}

TEST_F(ReviewTest, PrintLabelPrintsAShownEntrysLabelAgainWhenLabelsAreSetUp) {
  const std::string dir = region.Root() + "/labels";
  std::filesystem::create_directory(dir);
  // SetUp has already written a region without labels. This writes it again with the section that
  // turns printing on, into PDF files in the directory made above.
  WriteRegion("[Labels]\r\nPrint=1\r\nPrinter=pdf:" + dir + "\r\n");
  StartAndSaveTwo();
  // The two saves printed labels of their own. Waiting first keeps a late one from being written
  // into the directory after it is emptied.
  form->Labels.WaitUntilDone();
  // With the old files gone, a PDF found later can only come from Print label.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  Review([](ReviewDialog& review) {
    review.Rows.SetSelIndex(1);
    review.PressButton(ReviewDialog::IdPrintLabel);
    review.PressButton(MbResult::Cancel);
  });
  form->Labels.WaitUntilDone();
  // The file is named after region, site and bag. Its QR code carries the same three, followed by
  // the entry's taxon and bone numbers.
  EXPECT_EQ(PdfQrData(dir + "/PAC-WN12-17.pdf"), "PAC:WN12:17;taxon=2;bone=3");
  EXPECT_NE(PdfText(dir + "/PAC-WN12-17.pdf").find("Midden"), std::string::npos);
  // Only the selected row's label was printed, not that of the newest entry.
  EXPECT_FALSE(RegionFixture::Exists(dir + "/PAC-WN12-18.pdf"));
}

// With labels printed, a removed entry's number is on a labelled bag: it is not given back, and
// the next bag gets the next number and a label file of its own.
TEST_F(ReviewTest, ARemovedEntryWhoseLabelWasPrintedKeepsItsNumber) {
  const std::string dir = region.Root() + "/labels";
  std::filesystem::create_directory(dir);
  WriteRegion("[Labels]\r\nPrint=1\r\nPrinter=pdf:" + dir + "\r\n");
  StartAndSaveTwo();
  Review(
      [](ReviewDialog& review) {
        review.PressButton(ReviewDialog::IdRemoveLast);
        review.PressButton(MbResult::Cancel);
      },
      [&] { script.AnswerBox(MbResult::Yes); });
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17);
  // The entry of bag 18 has left the database copy, but the counter stays at 19. Without printed
  // labels the same removal would lower it to 18.
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(19));
  EXPECT_EQ(form->BagText.GetText(), "19");

  script.AnswerBox(MbResult::Ok);
  form->PressButton(TDlgClient::IdSaveEntry);
  form->Labels.WaitUntilDone();
  // The numbers now have a gap: bag 19 follows bag 17 in the copy.
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17 + Entry(19));
  // The label of the removed entry is still there with its own content. Giving 18 to the next bag
  // would have put two different bags under one label number.
  EXPECT_EQ(PdfQrData(dir + "/PAC-WN12-18.pdf"), "PAC:WN12:18;taxon=2;bone=3");
  EXPECT_EQ(PdfQrData(dir + "/PAC-WN12-19.pdf"), "PAC:WN12:19;taxon=2;bone=3");
}

// SetUp writes a profile without a [Labels] section, so the button stays disabled even though an
// entry is selected.
TEST_F(ReviewTest, PrintLabelWaitsForTheLabelsSetUp) {
  StartAndSaveTwo();
  Review([](ReviewDialog& review) {
    EXPECT_FALSE(Enabled(review, ReviewDialog::IdPrintLabel));
    review.PressButton(MbResult::Cancel);
  });
}

}  // namespace
