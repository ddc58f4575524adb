// The region's files as an EntryStore, without the workflow: this run's entries as the review
// addresses them, a refused number, and what each end of a run leaves on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/FileStore.h"
#include "refdata/EntryLine.h"
#include "tests/support/RegionFixture.h"

namespace {

/// Keeps every text the store shows; the store asks no question in these runs.
class QuietUser : public WorkflowUser {
 public:
  Answer Ask(std::string_view text, std::string_view caption, Icon, Buttons) override {
    ADD_FAILURE() << "unexpected question: " << caption << ": " << text;
    return Answer::Cancel;
  }
  void ReportError(std::string_view message) override {
    shown.push_back("Error: " + std::string(message));
  }
  void FatalError(std::string_view message) override {
    shown.push_back("Fatal: " + std::string(message));
  }

  std::vector<std::string> shown;
};

/// The sample region's entry for site 1's space 5 with bagNumber and bones bones.
std::string Entry(std::int32_t bagNumber, std::int32_t bones = 4) {
  EntryLine entry;
  entry.spaceCode = "WN12A  ";
  entry.spaceNumber = 5;
  entry.layerNumber = 2;
  entry.boneNumber = 3;
  entry.bonesCount = bones;
  entry.taxonNumber = 2;
  entry.bagNumber = bagNumber;
  return FormatEntryLine(entry);
}

/// A store on a sample region of its own, its run made, site 1 current.
class FileStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    files.WriteSampleRegion();
    region.Parse(files.RegionLine().c_str(), kDefaultNameWidth);
    site.Parse(SiteLine(1, "WN12", "Wairau Bar", 17).c_str(), kDefaultNameWidth);
    base = Bytes(files.FilePath("BASE.DAT"));
    ASSERT_EQ(store.OpenRun(), RunOpened::Made);
    ASSERT_TRUE(store.NumbersInUse());
  }

  /// A save as the workflow makes it once the number is confirmed.
  void Save(std::int32_t bones = 4) {
    const std::optional<std::int32_t> bagNumber = store.TakeBagNumber(site);
    ASSERT_TRUE(bagNumber);
    ASSERT_TRUE(store.AddEntry(Entry(*bagNumber, bones)));
    site.NextBagNumber();
    ASSERT_TRUE(store.AdvanceCounter(site));
  }

  static std::string Bytes(const std::string& path) {
    return RegionFixture::ReadBytes(path).value_or("<missing>");
  }

  RegionFixture files;
  Region region;
  Bag site;
  std::string base;
  QuietUser user;
  FileStore store{user, region, kDefaultNameWidth};
};

// The entries the review is given are this run's, each where a correction or a removal finds
// it; an entry whose line has changed since it was read is refused, the copy as it was.
TEST_F(FileStoreTest, TheRunsEntriesAreWhereCorrectionsAndRemovalsFindThem) {
  Save();
  Save();
  const std::optional<std::vector<StoredEntry>> entries = store.RunEntries();
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].line, Entry(17));
  EXPECT_EQ((*entries)[1].line, Entry(18));
  EXPECT_EQ((*entries)[0].ref, static_cast<std::int64_t>(base.size()));
  EXPECT_EQ((*entries)[1].ref, static_cast<std::int64_t>(base.size() + Entry(17).size()));

  ASSERT_TRUE(store.CorrectEntry((*entries)[0], Entry(17, 9)));
  const std::string corrected = base + Entry(17, 9) + Entry(18);
  EXPECT_EQ(Bytes(store.WorkBasePath()), corrected);
  EXPECT_FALSE(store.CorrectEntry((*entries)[0], Entry(17, 5)));
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0], "Error: can't update tempory database file\n" + store.WorkBasePath() +
                               "\nThe entry is as it was");
  EXPECT_EQ(Bytes(store.WorkBasePath()), corrected);

  const std::optional<std::vector<StoredEntry>> now = store.RunEntries();
  ASSERT_TRUE(now);
  ASSERT_EQ(now->size(), 2u);
  EXPECT_EQ((*now)[0].line, Entry(17, 9));
  ASSERT_TRUE(store.RemoveEntry(now->back()));
  EXPECT_EQ(Bytes(store.WorkBasePath()), base + Entry(17, 9));
  EXPECT_TRUE(store.HoldsEntries());
}

// A number the user refused was never written: the bag copy is as it was, and the number is
// the next one given.
TEST_F(FileStoreTest, ARefusedNumberIsGivenNext) {
  const std::string bags = Bytes(store.WorkBagPath());
  const std::optional<std::int32_t> refused = store.TakeBagNumber(site);
  ASSERT_TRUE(refused);
  store.ReturnBagNumber(*refused);
  EXPECT_EQ(Bytes(store.WorkBagPath()), bags);
  EXPECT_EQ(store.TakeBagNumber(site), refused);
  EXPECT_FALSE(store.HoldsEntries());
}

// Each end of a run with an entry saved: kept, it is in BASE.DAT; dropped, it is kept aside
// where no start offers it back; discarded, nothing of it stays. The copies and the lock go.
TEST(FileStoreEndTest, EachEndLeavesWhatItSays) {
  struct Case {
    RunEnd end;
    RunClosed closed;
    bool inPlace;
    bool keptAside;
  };
  const Case cases[] = {
      {RunEnd::Keep, RunClosed::PutInPlace, true, false},
      {RunEnd::Drop, RunClosed::Left, false, true},
      {RunEnd::Discard, RunClosed::Left, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    RegionFixture files;
    files.WriteSampleRegion();
    Region region;
    region.Parse(files.RegionLine().c_str(), kDefaultNameWidth);
    Bag site;
    site.Parse(SiteLine(1, "WN12", "Wairau Bar", 17).c_str(), kDefaultNameWidth);
    QuietUser user;
    FileStore store(user, region, kDefaultNameWidth);
    const std::string base = RegionFixture::ReadBytes(files.FilePath("BASE.DAT")).value_or("");
    ASSERT_EQ(store.OpenRun(), RunOpened::Made);
    ASSERT_TRUE(store.TakeBagNumber(site));
    ASSERT_TRUE(store.AddEntry(Entry(17)));
    site.NextBagNumber();
    ASSERT_TRUE(store.AdvanceCounter(site));

    EXPECT_EQ(store.EndRun(c.end), c.closed);
    EXPECT_EQ(RegionFixture::ReadBytes(files.FilePath("BASE.DAT")),
              c.inPlace ? base + Entry(17) : base);
    EXPECT_EQ(RegionFixture::Exists(files.WorkPath("delme.dat.1.dropped")), c.keptAside);
    EXPECT_FALSE(RegionFixture::Exists(files.WorkPath("delme.dat.1")));
    EXPECT_FALSE(RegionFixture::Exists(files.WorkPath("delme.dat")));
    EXPECT_FALSE(RegionFixture::Exists(files.WorkPath("delme.bag")));
    EXPECT_FALSE(RegionFixture::Exists(files.DataDirectory() + std::string(kRegionLockName)));
    EXPECT_TRUE(user.shown.empty()) << user.shown.front();
  }
}

}  // namespace
