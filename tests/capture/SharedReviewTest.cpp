// "Re&view entries" on a shared region, through the windows as the user works them, against a
// real server: the run's entries as the server holds them, the region's kept ones read only, a
// correction refused when another workstation changed the entry first, and a removal that
// withdraws the entry and keeps its number; each change in the entry's history.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/CorrectDialog.h"
#include "capture/ReviewDialog.h"
#include "capture/ServerStore.h"
#include "platform/ui/MessageBox.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/capture/SharedRegionFixture.h"

namespace {

/// Keeps what the other workstation's store shows; it is asked nothing.
class OtherUser : public WorkflowUser {
 public:
  Answer Ask(std::string_view text, std::string_view, Icon, Buttons) override {
    ADD_FAILURE() << "unexpected question: " << text;
    return Answer::No;
  }
  void ReportError(std::string_view message) override { shown.push_back(std::string(message)); }
  void FatalError(std::string_view message) override { shown.push_back(std::string(message)); }

  std::vector<std::string> shown;
};

/// The sample region shared as PAC, its BASE.DAT's one line (bag 16) loaded as the file's, the
/// form started on it with two bags saved this run (17 and 18).
class SharedReviewTest : public FormTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(database.Conninfo().empty()) << "no test server for " << PgClusterDir();
    db = database.Connect();
    ASSERT_TRUE(db);
    LoadSampleRegion(*db);
    const PgResult file = db->Exec(
        "INSERT INTO bonarix.entries (region, line, space_code, space_number, context_number, "
        "element_number, taxon_number, bag_number, bones, site_code, origin, state, user_name, "
        "host) VALUES ('PAC', $1, 'WN12A', 5, 1, 1, 1, 16, 2, 'WN12', 'file', 'kept', 'init', "
        "'office')",
        {PgParam::Bytes(kBase)});
    ASSERT_TRUE(file.Ok()) << file.Error();
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    ShareInProfile(region.ProfilePath(), database.Conninfo());
    StartQuietly();
    for (int i = 0; i < 2; ++i) {
      script.AnswerBox(MbResult::Ok);
      form->PressButton(TDlgClient::IdSaveEntry);
    }
    ASSERT_EQ(Rows("SELECT bag_number, state FROM bonarix.entries ORDER BY position"),
              (std::vector<std::string>{"16|kept", "17|open", "18|open"}));
    seen = script.Boxes().size();
  }

  /// Opens the review and works it; then queues what comes after the review's own steps.
  void Review(std::function<void(ReviewDialog&)> work, const std::function<void()>& then = {}) {
    script.HandleDialog([work = std::move(work)](TDialog& dialog) {
      ASSERT_EQ(dialog.GetCaption(), "Review entries");
      work(dynamic_cast<ReviewDialog&>(dialog));
    });
    if (then) then();
    form->PressButton(TDlgClient::IdReviewEntries);
  }
  std::vector<UiScript::Event> NewBoxes() const {
    const std::vector<UiScript::Event> boxes = script.Boxes();
    return std::vector<UiScript::Event>(boxes.begin() + static_cast<long>(seen), boxes.end());
  }
  /// Every row of a query, its columns joined by '|'.
  std::vector<std::string> Rows(const std::string& sql) {
    const PgResult result = db->Exec(sql);
    EXPECT_TRUE(result.Ok()) << result.Error();
    std::vector<std::string> rows;
    for (int row = 0; row < result.Rows(); ++row) {
      std::string text;
      for (int column = 0; column < result.Columns(); ++column) {
        if (column > 0) text += "|";
        text += result.IsNull(row, column) ? "-" : std::string(result.Text(row, column));
      }
      rows.push_back(text);
    }
    return rows;
  }
  /// Each history row: action, bag, whether user and host are the form's or the other's
  /// ("kim"), and whether its time is there.
  std::vector<std::string> History() {
    return Rows(
        "SELECT h.action, e.bag_number, CASE WHEN h.user_name = 'kim' AND h.host = 'bench9' "
        "THEN 'other' WHEN h.user_name = e.user_name AND h.host = e.host AND h.host <> '' THEN "
        "'form' END, h.at IS NOT NULL FROM bonarix.entry_history h JOIN bonarix.entries e ON "
        "e.id = h.entry_id ORDER BY h.id");
  }

  PgTestDatabase database;
  std::unique_ptr<PgConnection> db;
  std::size_t seen = 0;
};

bool Enabled(TDialog& dialog, int id) {
  return dialog.GetItem(id) && dialog.GetItem(id)->isEnabled();
}

TEST_F(SharedReviewTest, ListsTheRunsEntriesFromTheServerAndTheRegionsKeptOnesReadOnly) {
  Review([](ReviewDialog& review) {
    ASSERT_EQ(review.Rows.GetCount(), 2);
    EXPECT_EQ(review.Rows.GetString(0), "    18  WN12A    Midden  4 x Vertebra  Snapper");
    EXPECT_EQ(review.Rows.GetString(1), "    17  WN12A    Midden  4 x Vertebra  Snapper");
    review.PressButton(ReviewDialog::IdEarlier);
    ASSERT_EQ(review.Rows.GetCount(), 3);
    EXPECT_EQ(review.Rows.GetString(2), "    16  WN12A    Topsoil  2 x Dentary  Cod");
    review.BagToFind.SetText("16");
    review.PressButton(ReviewDialog::IdFindBag);
    EXPECT_EQ(review.Rows.GetSelIndex(), 2);
    EXPECT_FALSE(Enabled(review, ReviewDialog::IdCorrect));
    review.PressButton(MbResult::Cancel);
  });
  EXPECT_TRUE(NewBoxes().empty());
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
}

TEST_F(SharedReviewTest, ACorrectionMeetingAnotherWorkstationsIsRefusedAndShowsTheEntryAsItIs) {
  OtherUser otherUser;
  ServerStore other(otherUser, ServerStoreSetup{database.Conninfo(), "PAC", "kim", "bench9"});
  ASSERT_EQ(other.OpenRun(), RunOpened::Made);
  Review(
      [](ReviewDialog& review) {
        review.Rows.SetSelIndex(1);
        review.PressButton(ReviewDialog::IdCorrect);
        // The list shows the entry as the other workstation left it.
        EXPECT_EQ(review.Rows.GetString(1), "    17  WN12A    Midden  9 x Vertebra  Snapper");
        EXPECT_EQ(review.Rows.GetSelIndex(), 1);
        review.PressButton(MbResult::Cancel);
      },
      [&] {
        script.HandleDialog([&](TDialog& dialog) {
          ASSERT_EQ(dialog.GetCaption(), "Correct entry");
          // While this window is open, the other workstation corrects the same entry.
          const PgResult shown = db->Exec("SELECT id FROM bonarix.entries WHERE bag_number = 17");
          ASSERT_EQ(shown.Rows(), 1);
          ASSERT_TRUE(other.CorrectEntry({shown.Number(0, 0).value_or(0), 1, Entry(17)},
                                         "WN12A       5     2     3     9     2    17\r\n"));
          auto& correct = dynamic_cast<CorrectDialog&>(dialog);
          correct.PressButton(TDlgClient::IdBones1 + 4);  // "&5"
          correct.PressButton(MbResult::Ok);
        });
        script.AnswerBox(MbResult::Ok);
      });
  const std::vector<UiScript::Event> boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text,
            "Error: The entry of bag 17 was changed on another workstation.\nThe entry is as it "
            "was");
  EXPECT_EQ(boxes[0].Caption, "Ouch, that hurt");
  EXPECT_EQ(Rows("SELECT bones, version FROM bonarix.entries WHERE bag_number = 17"),
            std::vector<std::string>{"9|2"});
  EXPECT_EQ(History(), (std::vector<std::string>{"saved|17|form|t", "saved|18|form|t",
                                                 "corrected|17|other|t"}));
  EXPECT_TRUE(otherUser.shown.empty());
}

TEST_F(SharedReviewTest, RemoveLastWithdrawsTheEntryInItsHistoryAndItsNumberIsNotGivenAgain) {
  Review(
      [](ReviewDialog& review) {
        review.PressButton(ReviewDialog::IdRemoveLast);
        ASSERT_EQ(review.Rows.GetCount(), 1);
        EXPECT_EQ(review.Rows.GetString(0), "    17  WN12A    Midden  4 x Vertebra  Snapper");
        review.PressButton(MbResult::Cancel);
      },
      [&] { script.AnswerBox(MbResult::Yes); });
  ASSERT_EQ(NewBoxes().size(), 1u);
  EXPECT_EQ(NewBoxes()[0].Text,
            "Remove the entry of bag 18?\nIts label can be used for the next bag.");
  EXPECT_EQ(Rows("SELECT bag_number, state, version FROM bonarix.entries ORDER BY position"),
            (std::vector<std::string>{"16|kept|1", "17|open|1", "18|withdrawn|2"}));
  EXPECT_EQ(History(),
            (std::vector<std::string>{"saved|17|form|t", "saved|18|form|t", "removed|18|form|t"}));
  // The server gives no number twice: the next bag is 19.
  EXPECT_EQ(form->BagText.GetText(), "19");
  script.AnswerBox(MbResult::Ok);
  form->PressButton(TDlgClient::IdSaveEntry);
  EXPECT_EQ(Rows("SELECT bag_number FROM bonarix.entries WHERE state = 'open' ORDER BY position"),
            (std::vector<std::string>{"17", "19"}));
}

}  // namespace
