// Eight real programs saving into one site of a shared region at once, on a server of this test's
// own (scripts/pg-cluster): 500 entries each, every one answered there once under a number of its
// own; then the same with one program killed (SIGKILL) at random moments and started again, and
// with the server itself ended at once and restarted in the middle. Afterwards every number the
// site's counter gave is an entry's or void, and every answered save is there exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/capture/SharedRegionFixture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kPrograms = 8;
constexpr int kSavesEach = 500;
constexpr std::int32_t kFirstNumber = 17;  // site 1's counter as loaded

// One saver process, read line by line.
class Saver {
 public:
  Saver(const std::string& conninfo, const std::string& host, int saves) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      const std::string count = std::to_string(saves);
      execl(BONARIX_STORE_SAVER, BONARIX_STORE_SAVER, conninfo.c_str(), host.c_str(), count.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    from_ = fdopen(out[0], "r");
  }
  ~Saver() {
    Kill();
    if (from_ != nullptr) std::fclose(from_);
  }
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;

  /// The bag number of the next answered save; 0 at "ended", -1 when the program is gone.
  int Next() {
    char line[64];
    if (from_ == nullptr || std::fgets(line, sizeof line, from_) == nullptr) return -1;
    int number = 0;
    if (std::sscanf(line, "saved %d", &number) == 1) return number;
    return std::string(line) == "ended\n" ? 0 : -1;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  /// Waits for its end: its exit status.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Descriptor() const { return from_ == nullptr ? -1 : fileno(from_); }

 private:
  pid_t pid_ = -1;
  std::FILE* from_ = nullptr;
};

struct Scenario {
  const char* what;
  int kills;     // times the first program is killed at a random moment and started again
  bool restart;  // the server is ended at once and restarted once a quarter is saved
};

std::vector<std::int32_t> Numbers(PgConnection& db, const std::string& sql) {
  const PgResult result = db.Exec(sql);
  EXPECT_TRUE(result.Ok()) << result.Error();
  std::vector<std::int32_t> numbers;
  for (int i = 0; i < result.Rows(); ++i) {
    numbers.push_back(static_cast<std::int32_t>(result.Number(i, 0).value_or(-1)));
  }
  return numbers;
}

class SharedStoreTest : public testing::TestWithParam<Scenario> {};

TEST_P(SharedStoreTest, EveryAnsweredSaveIsThereOnceAndEveryNumberIsAccountedFor) {
  const Scenario scenario = GetParam();
  const OwnServer server;
  ASSERT_FALSE(server.Conninfo().empty()) << "the test's own server did not start";
  {
    std::string error;
    std::unique_ptr<PgConnection> db = PgConnection::Open(server.Conninfo(), &error);
    ASSERT_TRUE(db) << error;
    MakeSharedRegion(*db);
  }
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);

  std::vector<std::unique_ptr<Saver>> savers;
  std::vector<int> answered(kPrograms, 0);
  std::vector<bool> ended(kPrograms, false);
  std::multiset<std::int32_t> answeredNumbers;
  for (int i = 0; i < kPrograms; ++i) {
    savers.push_back(
        std::make_unique<Saver>(server.Conninfo(), "saver" + std::to_string(i), kSavesEach));
  }
  // The first program's killing moments: after so many of its saves were answered.
  std::vector<int> killAt;
  for (int k = 0; k < scenario.kills; ++k) {
    killAt.push_back(std::uniform_int_distribution<int>(1, kSavesEach - 1)(random));
  }
  std::sort(killAt.begin(), killAt.end());
  bool restarted = false;
  int running = kPrograms;
  while (running > 0) {
    for (int i = 0; i < kPrograms; ++i) {
      if (ended[i]) continue;
      const int number = savers[i]->Next();
      if (number > 0) {
        ++answered[i];
        answeredNumbers.insert(number);
      } else {
        ASSERT_EQ(number, 0) << "program " << i << " ended without ending its run";
        EXPECT_EQ(savers[i]->Wait(), 0);
        ended[i] = true;
        --running;
        continue;
      }
      if (i == 0 && !killAt.empty() && answered[0] >= killAt.front()) {
        killAt.erase(killAt.begin());
        savers[0]->Kill();
        // Started again by the same user on the same host: it takes the run back and saves
        // what is left.
        savers[0] = std::make_unique<Saver>(server.Conninfo(), "saver0", kSavesEach - answered[0]);
      }
      if (scenario.restart && !restarted &&
          static_cast<int>(answeredNumbers.size()) >= kPrograms * kSavesEach / 4) {
        ASSERT_TRUE(server.Restart());
        restarted = true;
      }
    }
  }
  EXPECT_EQ(restarted, scenario.restart);

  std::string error;
  std::unique_ptr<PgConnection> db = PgConnection::Open(server.Conninfo(), &error);
  ASSERT_TRUE(db) << error;
  // The next start of the killed program, once every program's end has reached the server: a
  // run its successor found still held at its own start is offered now.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Numbers(*db, "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'").at(0) != 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "a run is still held";
    std::this_thread::yield();
  }
  {
    ScriptedUser next;
    next.answers.assign(static_cast<std::size_t>(scenario.kills), WorkflowUser::Answer::Yes);
    ServerStore store(next, ServerStoreSetup{server.Conninfo(), "PAC", "lab", "saver0"});
    ASSERT_EQ(store.OpenRun(), RunOpened::Made);
    ASSERT_TRUE(store.OfferBack());
    ASSERT_NE(store.EndRun(RunEnd::Keep), RunClosed::Failed);
  }
  // Nothing answered twice, nothing answered lost.
  EXPECT_EQ(answeredNumbers.size(), static_cast<std::size_t>(kPrograms * kSavesEach));
  EXPECT_EQ(std::set<std::int32_t>(answeredNumbers.begin(), answeredNumbers.end()).size(),
            answeredNumbers.size());
  const std::vector<std::int32_t> entries =
      Numbers(*db, "SELECT bag_number FROM bonarix.entries ORDER BY bag_number");
  const std::set<std::int32_t> entrySet(entries.begin(), entries.end());
  EXPECT_EQ(entrySet.size(), entries.size()) << "a number given twice";
  for (const std::int32_t number : answeredNumbers) {
    EXPECT_EQ(entrySet.count(number), 1u) << "answered bag " << number << " is missing";
  }
  // Every number the counter gave went to an entry or is void; none is both.
  const std::vector<std::int32_t> voids =
      Numbers(*db, "SELECT bag_number FROM bonarix.void_numbers");
  const std::int32_t counter =
      Numbers(*db, "SELECT next_bag FROM bonarix.sites WHERE number = 1").at(0);
  std::set<std::int32_t> accounted = entrySet;
  for (const std::int32_t number : voids) {
    EXPECT_TRUE(accounted.insert(number).second) << "bag " << number << " is void and used";
  }
  EXPECT_EQ(accounted.size(), static_cast<std::size_t>(counter - kFirstNumber));
  EXPECT_EQ(*accounted.begin(), kFirstNumber);
  EXPECT_EQ(*accounted.rbegin(), counter - 1);
  // Each run ended, each entry kept and noted once.
  EXPECT_EQ(Numbers(*db, "SELECT count(*) FROM bonarix.runs WHERE state <> 'kept'").at(0), 0);
  EXPECT_EQ(Numbers(*db, "SELECT count(*) FROM bonarix.entries WHERE state <> 'kept'").at(0), 0);
  EXPECT_EQ(Numbers(*db, "SELECT count(*) FROM bonarix.entry_history WHERE action = 'saved'").at(0),
            static_cast<std::int32_t>(entries.size()));
  if (scenario.kills == 0 && !scenario.restart) {
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(kPrograms * kSavesEach));
    EXPECT_TRUE(voids.empty());
    EXPECT_EQ(counter, kFirstNumber + kPrograms * kSavesEach);
  }
}

// A test's name for each scenario.
std::string ScenarioName(const testing::TestParamInfo<Scenario>& info) {
  const char* const names[] = {"EightPrograms", "OneKilledAtRandomMoments", "ServerRestarted",
                               "KilledAndRestarted"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SharedStoreTest,
                         testing::Values(Scenario{"eight programs", 0, false},
                                         Scenario{"one program killed at random moments", 3, false},
                                         Scenario{"the server restarted in the middle", 0, true},
                                         Scenario{"both", 3, true}),
                         ScenarioName);

}  // namespace
