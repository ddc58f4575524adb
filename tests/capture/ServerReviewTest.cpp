// The review on a region kept on the server, against a real server: this run's entries as the
// store lists them, the region's others read only, and each change written only over the
// version the window showed, with its row in the history.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/ReviewDialogRows.h"
#include "tests/capture/ServerStoreFixture.h"

namespace {

constexpr const char* kChangedElsewhere =
    "Error: The entry of bag 17 was changed on another workstation.\nThe entry is as it was";

/// The bag number of the region's file line k (1 = its first), apart from the counter's.
std::int32_t FileBag(int k) { return 100000 + k; }

class ServerReviewTest : public ServerStoreTest {
 protected:
  /// count lines as bonarix-db init loads BASE.DAT's: WN12A entries of bags FileBag(1) on, in
  /// file order, kept.
  void LoadFileLines(int count) {
    std::string sql =
        "INSERT INTO bonarix.entries (region, line, origin, state, user_name, host) VALUES ";
    std::vector<PgParam> lines;
    for (int k = 1; k <= count; ++k) {
      if (k > 1) sql += ", ";
      sql += "('PAC', $" + std::to_string(k) + ", 'file', 'kept', 'init', 'office')";
      lines.push_back(PgParam::Bytes(WairauEntry(FileBag(k))));
    }
    const PgResult loaded = db->Exec(sql, lines);
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
  }
  /// Every history row: action, bag, user, host and whether its time is there, in order.
  std::vector<std::string> History() {
    return Rows(
        "SELECT h.action, e.bag_number, h.user_name, h.host, h.at IS NOT NULL FROM "
        "bonarix.entry_history h JOIN bonarix.entries e ON e.id = h.entry_id ORDER BY h.id");
  }

  ScriptedUser other;
};

TEST_F(ServerReviewTest, ListsThisRunsEntriesThenTheRegionsKeptOnesReadOnlyNewestFirst) {
  // More file lines than a search reads at once, so that it goes on from page to page.
  constexpr int kFileLines = 2100;
  LoadFileLines(kFileLines);
  const std::unique_ptr<ServerStore> kept = OpenStore(other, "kim", "bench2");
  ASSERT_EQ(Save(*kept), 17);
  ASSERT_EQ(kept->EndRun(RunEnd::Keep), RunClosed::PutInPlace);
  ScriptedUser third;
  const std::unique_ptr<ServerStore> open = OpenStore(third, "ana", "bench3");
  ASSERT_EQ(Save(*open), 18);  // another's run still going on: not the region's yet
  const std::unique_ptr<ServerStore> mine = OpenStore(user);
  ASSERT_EQ(Save(*mine), 19);
  ASSERT_EQ(Save(*mine), 20);

  ReviewRows rows(*mine);
  ASSERT_TRUE(rows.Read());
  EXPECT_EQ(rows.RunCount(), 2);
  EXPECT_EQ(rows.Count(ReviewRows::Earlier::Hidden), 2);
  ASSERT_EQ(rows.Count(ReviewRows::Earlier::Shown), 2 + 1 + kFileLines);
  // A run kept after the count does not move the rows already counted.
  const std::unique_ptr<ServerStore> later = OpenStore(third, "ana", "bench4");
  Save(*later);
  ASSERT_EQ(later->EndRun(RunEnd::Keep), RunClosed::PutInPlace);
  struct Shown {
    int row;
    std::string line;
  };
  const std::vector<Shown> cases = {
      {0, WairauEntry(20)},
      {1, WairauEntry(19)},
      {2, WairauEntry(17)},
      {3, WairauEntry(FileBag(kFileLines))},
      {3 + 1500, WairauEntry(FileBag(kFileLines - 1500))},
      {2 + kFileLines, WairauEntry(FileBag(1))},
      {40, WairauEntry(FileBag(kFileLines - 37))},  // back to a page read before
  };
  for (const Shown& c : cases) EXPECT_EQ(rows.Line(c.row), c.line) << "row " << c.row;
  EXPECT_FALSE(rows.Line(3 + kFileLines));

  struct Found {
    std::int32_t bag;
    ReviewRows::Earlier earlier;
    int row;
  };
  const std::vector<Found> finds = {
      {20, ReviewRows::Earlier::Hidden, 0},
      {17, ReviewRows::Earlier::Hidden, -1},
      {17, ReviewRows::Earlier::Shown, 2},
      {FileBag(1), ReviewRows::Earlier::Shown, 2 + kFileLines},
      {18, ReviewRows::Earlier::Shown, -1},
  };
  for (const Found& f : finds) EXPECT_EQ(rows.FindBag(f.bag, f.earlier), f.row) << f.bag;

  // The earlier rows are read only: nothing to correct or take back there.
  EXPECT_FALSE(rows.IsThisRun(2));
  EXPECT_EQ(rows.RunEntry(2), nullptr);
  EXPECT_FALSE(rows.Correct(2, WairauEntry(17, 9)));
  EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entry_history WHERE action <> 'saved'"), 0);
  EXPECT_EQ(user.shown, std::vector<std::string>{});
}

TEST_F(ServerReviewTest, ACorrectionThatMeetsAnothersIsRefusedAndTheEntryShownAsItNowStands) {
  const std::unique_ptr<ServerStore> mine = OpenStore(user);
  ASSERT_EQ(Save(*mine), 17);
  ReviewRows rows(*mine);
  ASSERT_TRUE(rows.Read());
  // Another workstation corrects the same entry, at the version both windows showed.
  const std::unique_ptr<ServerStore> elsewhere = OpenStore(other, "kim", "bench2");
  ASSERT_TRUE(elsewhere->CorrectEntry(*rows.RunEntry(0), WairauEntry(17, 9)));

  EXPECT_FALSE(rows.Correct(0, WairauEntry(17, 5)));
  EXPECT_EQ(user.shown, std::vector<std::string>{kChangedElsewhere});
  EXPECT_EQ(Rows("SELECT bones, version FROM bonarix.entries"), std::vector<std::string>{"9|2"});
  ASSERT_TRUE(rows.Read());
  EXPECT_EQ(rows.Line(0), WairauEntry(17, 9));
  // Over the entry as it now stands, the correction is written.
  EXPECT_TRUE(rows.Correct(0, WairauEntry(17, 5)));
  EXPECT_EQ(Rows("SELECT bones, version FROM bonarix.entries"), std::vector<std::string>{"5|3"});
  EXPECT_EQ(History(),
            (std::vector<std::string>{"saved|17|lab|bench1|t", "corrected|17|kim|bench2|t",
                                      "corrected|17|lab|bench1|t"}));
  EXPECT_EQ(other.shown, std::vector<std::string>{});
}

TEST_F(ServerReviewTest, RemoveLastWithdrawsTheEntryKeepsItInTheHistoryAndNeverGivesItsNumber) {
  const std::unique_ptr<ServerStore> mine = OpenStore(user);
  ASSERT_EQ(Save(*mine), 17);
  ASSERT_EQ(Save(*mine), 18);
  ReviewRows rows(*mine);
  ASSERT_TRUE(rows.Read());
  EXPECT_TRUE(rows.RemoveNewest());
  EXPECT_EQ(Rows("SELECT bag_number, state, version FROM bonarix.entries ORDER BY position"),
            (std::vector<std::string>{"17|open|1", "18|withdrawn|2"}));
  const PgResult removed =
      db->Exec("SELECT old_line FROM bonarix.entry_history WHERE action = 'removed'");
  ASSERT_EQ(removed.Rows(), 1);
  EXPECT_EQ(removed.Bytes(0, 0), WairauEntry(18));
  const UsedBagNumbers inUse = mine->NumbersInUse().value();
  EXPECT_EQ(mine->GiveBackBagNumber(WairauEntry(18), inUse).result, GivenBack::Result::Kept);
  ASSERT_TRUE(rows.Read());
  ASSERT_EQ(rows.RunCount(), 1);
  EXPECT_EQ(rows.Line(0), WairauEntry(17));

  // The newest now is 17: changed elsewhere first, its removal is refused and it stays.
  const std::unique_ptr<ServerStore> elsewhere = OpenStore(other, "kim", "bench2");
  ASSERT_TRUE(elsewhere->CorrectEntry(*rows.RunEntry(0), WairauEntry(17, 9)));
  EXPECT_FALSE(rows.RemoveNewest());
  EXPECT_EQ(user.shown, std::vector<std::string>{kChangedElsewhere});
  EXPECT_EQ(Save(*mine), 19);
  ASSERT_EQ(mine->EndRun(RunEnd::Keep), RunClosed::PutInPlace);
  EXPECT_EQ(Rows("SELECT bag_number, state FROM bonarix.entries ORDER BY position"),
            (std::vector<std::string>{"17|kept", "18|withdrawn", "19|kept"}));
  EXPECT_EQ(History(),
            (std::vector<std::string>{"saved|17|lab|bench1|t", "saved|18|lab|bench1|t",
                                      "removed|18|lab|bench1|t", "corrected|17|kim|bench2|t",
                                      "saved|19|lab|bench1|t"}));
}

}  // namespace
