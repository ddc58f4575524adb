// The region's lock and the recovery of entries on the capture form: two forms on one region
// directory, a lock left by another host or by an ended process, working copies that vanished
// or were replaced before the end of a run, and the entries of a run that never ended offered
// back to the next.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/RegionLock.h"
#include "platform/files/FileFaults.h"
#include "platform/ui/MessageBox.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/RegionFixture.h"

namespace {

constexpr int kRegionInUseStyle = 0x134;  // warning, Yes/No, No the default
constexpr int kRecoverStyle = 0x24;       // question, Yes/No, Yes the default

std::string InUseText(const LockOwner& owner) {
  return "Region Pacific coast is in use by " + owner.user + " on " + owner.host + " since " +
         owner.start +
         ".\nTwo programs on one region would give the same bag numbers twice.\n"
         "Take the region over only if that program is no longer running.\nTake it over?";
}

std::string RecoverText(const std::string& entries, const std::string& bags,
                        const std::string& path) {
  return "An earlier run ended before its work was put in place.\n" + entries +
         " entries (bag numbers " + bags + ") are kept in\n" + path +
         "\nAdd them to this region's data now?";
}

// The id of a process that has ended, so that nothing runs under it.
std::string EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return std::to_string(child);
}

class RegionLockFormTest : public FormTest {
 protected:
  void SetUp() override {
    FileFaults::Reset();
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
  }
  void TearDown() override { FileFaults::Reset(); }

  std::string LockPath() const { return region.WorkPath("BONARIX.LCK"); }
  LockOwner Holder() const { return ParseLockLine(Bytes(LockPath())); }
  void Save(TDlgClient& on) {
    script.AnswerBox(MbResult::Ok);
    on.PressButton(TDlgClient::IdSaveEntry);
  }
  std::string Work(const char* name) const { return Bytes(region.WorkPath(name)); }
  std::string Real(const char* name) const { return Bytes(region.FilePath(name)); }
};

// The second form finds the first's lock: No leaves it with the region and empty lists, and it
// touches none of the first's copies, not even at its end.
TEST_F(RegionLockFormTest, ASecondFormOnTheRegionIsAskedAndNoLeavesTheFirstsWorkAlone) {
  StartQuietly();
  Save(*form);
  const LockOwner first = Holder();
  EXPECT_EQ(first.pid, std::to_string(getpid()));

  script.AnswerBox(MbResult::No);
  auto second = StartForm();
  ASSERT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(script.Boxes()[1].Caption, "Region in use");
  EXPECT_EQ(script.Boxes()[1].Text, InUseText(first));
  EXPECT_EQ(script.Boxes()[1].Style, kRegionInUseStyle);
  EXPECT_TRUE(second->IsWindow());
  EXPECT_EQ(second->RegionText.GetText(), "Pacific coast");
  EXPECT_EQ(second->FishCombo.GetCount(), 0);
  EXPECT_TRUE(second->Workflow().WorkBasePath().empty());
  second->PressButton(TDlgClient::IdExit);
  EXPECT_FALSE(second->IsWindow());
  EXPECT_EQ(Work("delme.dat"), kBase + kEntry17);
  EXPECT_EQ(Bytes(LockPath()), FormatLockLine(first));

  script.AnswerBox(MbResult::Yes);
  form->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(Real("BASE.DAT"), kBase + kEntry17);
  EXPECT_EQ(Real("BAG.DAT"), BagFile(18));
  EXPECT_FALSE(RegionFixture::Exists(LockPath())) << "given back at the end";
}

// Told to take the region over, the second form moves the first's copies aside and offers
// their entries back; the first then puts nothing in place, and every bag has one entry.
TEST_F(RegionLockFormTest, ARegionTakenOverWhileInUseKeepsEveryEntryOnce) {
  StartQuietly();
  Save(*form);

  script.AnswerBox(MbResult::Yes).AnswerBox(MbResult::Yes);
  auto second = StartForm();
  ASSERT_EQ(script.Boxes().size(), 3u);
  EXPECT_EQ(script.Boxes()[1].Caption, "Region in use");
  EXPECT_EQ(script.Boxes()[2].Text, RecoverText("1", "17", region.WorkPath("delme.dat.1")));
  EXPECT_EQ(second->BagText.GetText(), "18") << "the counter moved past the entry taken back";
  Save(*second);

  script.AnswerBox(MbResult::Yes).AnswerBox(MbResult::Ok);
  form->PressButton(TDlgClient::IdExit);
  ASSERT_EQ(script.Boxes().size(), 6u);
  EXPECT_EQ(script.Boxes()[5].Caption, "Region in use");
  EXPECT_EQ(script.Boxes()[5].Text.rfind("Region Pacific coast was taken over by ", 0), 0u);
  EXPECT_FALSE(form->IsWindow());
  EXPECT_EQ(Real("BASE.DAT"), kBase) << "the first put nothing in place";
  EXPECT_EQ(Work("delme.dat"), kBase + kEntry17 + Entry(18)) << "nor deleted the second's copy";

  script.AnswerBox(MbResult::Yes);
  second->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(Real("BASE.DAT"), kBase + kEntry17 + Entry(18));
  EXPECT_EQ(Real("BAG.DAT"), BagFile(19));
  EXPECT_FALSE(RegionFixture::Exists(LockPath()));
}

// A program whose region was taken over while it ran, or whose lock has gone, saves nothing
// more: its entry would land in the other program's copy under a number that program gives too.
TEST_F(RegionLockFormTest, ASaveAfterTheRegionWasTakenOverIsRefused) {
  StartQuietly();
  script.AnswerBox(MbResult::Yes);
  auto second = StartForm();
  const std::string copy = Work("delme.dat");
  const std::string bag = Work("delme.bag");
  const size_t seen = script.Boxes().size();

  script.AnswerBox(MbResult::Ok);
  form->PressButton(TDlgClient::IdSaveEntry);
  ASSERT_EQ(script.Boxes().size(), seen + 1) << "refused before the bag is labelled";
  const LockOwner owner = Holder();
  EXPECT_EQ(script.Boxes()[seen].Text, "Error: Region Pacific coast was taken over by " +
                                           owner.user + " on " + owner.host + " since " +
                                           owner.start + ".\nData not saved");
  EXPECT_EQ(Work("delme.dat"), copy);
  EXPECT_EQ(Work("delme.bag"), bag);

  std::filesystem::remove(LockPath());
  script.AnswerBox(MbResult::Ok);
  second->PressButton(TDlgClient::IdSaveEntry);
  ASSERT_EQ(script.Boxes().size(), seen + 2);
  EXPECT_EQ(script.Boxes()[seen + 1].Text,
            "Error: The lock of region Pacific coast cannot be "
            "read:\n" +
                LockPath() + "\nData not saved");
  EXPECT_EQ(Work("delme.dat"), copy);
  second->PressButton(TDlgClient::IdExit);
  form->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(Real("BASE.DAT"), kBase);
}

// Another host's lock, or one whose line does not read, is never taken without a question.
TEST(RegionLockForm, AnotherProgramsLockIsTakenOverOnlyOnYes) {
  struct Case {
    const char* name;
    std::string lock;
    std::string shownAs;  // user, host and start as the question names them
    int answer;
  };
  const std::vector<Case> cases = {
      {"another host, No", "ana far-host 4242 2026-12-22T09:14:03+01:00\r\n",
       "ana on far-host since 2026-12-22T09:14:03+01:00", MbResult::No},
      {"another host, Yes", "ana far-host 4242 2026-12-22T09:14:03+01:00\n",
       "ana on far-host since 2026-12-22T09:14:03+01:00", MbResult::Yes},
      {"a line that does not read, Yes", "garbage", "garbage on ? since ?", MbResult::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture run;
    run.WriteSampleRegion();
    run.RememberInProfile(1, 5, 2, 2, 3, "4");
    const std::string lock = run.WorkPath("BONARIX.LCK");
    RegionFixture::WriteBytes(lock, c.lock);
    UiScript steps;
    steps.AnswerBox(c.answer);
    auto started = StartForm();
    ASSERT_EQ(steps.Boxes().size(), 1u);
    EXPECT_EQ(steps.Boxes()[0].Text, "Region Pacific coast is in use by " + c.shownAs +
                                         ".\nTwo programs on one region would give the same bag "
                                         "numbers twice.\nTake the region over only if that "
                                         "program is no longer running.\nTake it over?");
    EXPECT_EQ(steps.Boxes()[0].Style, kRegionInUseStyle);
    ASSERT_TRUE(started->IsWindow());
    if (c.answer == MbResult::No) {
      const std::string profile = Bytes(run.ProfilePath());
      EXPECT_EQ(Bytes(lock), c.lock);
      EXPECT_FALSE(RegionFixture::Exists(run.WorkPath("delme.dat")));
      EXPECT_EQ(started->FishCombo.GetCount(), 0);
      started->PressButton(TDlgClient::IdExit);
      EXPECT_FALSE(started->IsWindow());
      EXPECT_EQ(Bytes(lock), c.lock) << "not this program's to remove";
      EXPECT_EQ(Bytes(run.ProfilePath()), profile) << "the empty lists are not remembered";
      continue;
    }
    EXPECT_EQ(ParseLockLine(Bytes(lock)).pid, std::to_string(getpid()));
    EXPECT_EQ(started->BagText.GetText(), "17");
    steps.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Yes);
    started->PressButton(TDlgClient::IdSaveEntry);
    started->PressButton(TDlgClient::IdExit);
    EXPECT_EQ(Bytes(run.FilePath("BASE.DAT")), kBase + kEntry17);
    EXPECT_FALSE(RegionFixture::Exists(lock));
  }
}

// A lock of this host whose process has ended is an earlier run's: taken without a question,
// and that run's copies offered back. Declined, their bags keep their numbers: the site goes
// on past them.
TEST_F(RegionLockFormTest, AStaleLockIsTakenQuietlyAndItsRunsEntriesOffered) {
  RegionFixture::WriteBytes(LockPath(), "ana " + ThisProgram().host + " " + EndedProcess() +
                                            " 2026-12-22T09:14:03+01:00\r\n");
  RegionFixture::WriteBytes(region.WorkPath("delme.dat"), kBase + kEntry17);
  RegionFixture::WriteBytes(region.WorkPath("delme.bag"), BagFile(18));
  script.AnswerBox(MbResult::No).AnswerBox(MbResult::Ok);
  form = StartForm();
  ASSERT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(script.Boxes()[1].Caption, "Bag numbers in use");
  EXPECT_EQ(script.Boxes()[1].Text, InUseNotice(17));
  EXPECT_EQ(form->BagText.GetText(), "18");
  EXPECT_EQ(script.Boxes()[0].Caption, "Recover entries?");
  EXPECT_EQ(script.Boxes()[0].Text, RecoverText("1", "17", region.WorkPath("delme.dat.1")));
  EXPECT_EQ(script.Boxes()[0].Style, kRecoverStyle);
  EXPECT_EQ(Holder().pid, std::to_string(getpid()));
  EXPECT_EQ(Work("delme.dat.1"), kBase + kEntry17) << "No keeps the copy";
  EXPECT_EQ(Work("delme.bag.1"), BagFile(18));
  EXPECT_FALSE(form->Workflow().EntrySaved());
}

// The end of a run that never came (the form gone without its close, as in a crash) after two
// saves; the next start, Yes to the offer, one more bag, Yes at the end: all three entries in
// BASE.DAT once each, the counter past them.
TEST_F(RegionLockFormTest, ACrashAfterTwoSavesThenRecoveryAndYesKeepsBothEntries) {
  StartQuietly();
  Save(*form);
  Save(*form);
  EXPECT_EQ(form->BagText.GetText(), "19");
  form.reset();
  ASSERT_TRUE(RegionFixture::Exists(LockPath())) << "the lock stays with the copies";

  script.AnswerBox(MbResult::Yes);
  form = StartForm();
  ASSERT_EQ(script.Boxes().size(), 3u);
  EXPECT_EQ(script.Boxes()[2].Text, RecoverText("2", "17-18", region.WorkPath("delme.dat.1")));
  EXPECT_TRUE(form->Workflow().EntrySaved());
  EXPECT_EQ(form->BagText.GetText(), "19");
  EXPECT_EQ(Work("delme.dat.1.done"), kBase + kEntry17 + Entry(18));
  EXPECT_EQ(Work("delme.bag"), BagFile(19)) << "the counter moved past the entries";
  Save(*form);

  script.AnswerBox(MbResult::Yes);
  form->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(Real("BASE.DAT"), kBase + kEntry17 + Entry(18) + Entry(19));
  EXPECT_EQ(Real("BAG.DAT"), BagFile(20));

  const size_t seen = script.Boxes().size();
  form = StartForm();
  EXPECT_EQ(script.Boxes().size(), seen) << "a copy added back is never offered again";
}

// Entries taken back and then dropped with No at the end live on in their recovery copy, which
// gets its name back and is offered again.
TEST_F(RegionLockFormTest, EntriesTakenBackThenDroppedAreOfferedAgain) {
  StartQuietly();
  Save(*form);
  form.reset();
  script.AnswerBox(MbResult::Yes);
  form = StartForm();
  ASSERT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat.1.done")));
  script.AnswerBox(MbResult::No);
  form->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(Real("BASE.DAT"), kBase);
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat.1.done")));
  EXPECT_EQ(Work("delme.dat.1"), kBase + kEntry17);

  const size_t seen = script.Boxes().size();
  script.AnswerBox(MbResult::No).AnswerBox(MbResult::Ok);
  form = StartForm();
  ASSERT_EQ(script.Boxes().size(), seen + 2);
  EXPECT_EQ(script.Boxes()[seen].Text, RecoverText("1", "17", region.WorkPath("delme.dat.1")));
  EXPECT_EQ(script.Boxes()[seen + 1].Text, InUseNotice(17));
}

// A recovery copy that does not begin with the region's data as it is now is named, never
// offered; and once a run.
TEST_F(RegionLockFormTest, ACopyThatNoLongerFollowsIsNamedWithoutTheQuestion) {
  RegionFixture::WriteBytes(region.WorkPath("delme.dat.3"), "another region's data\r\n" + kEntry17);
  script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Ok);
  form = StartForm();
  ASSERT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(script.Boxes()[1].Text, InUseNotice(17)) << "its bag is labelled all the same";
  EXPECT_EQ(script.Boxes()[0].Caption, "Recover entries?");
  EXPECT_EQ(script.Boxes()[0].Style, 0x40);
  EXPECT_EQ(script.Boxes()[0].Text,
            "An earlier run ended before its work was put in place.\nIts entries are kept in\n" +
                region.WorkPath("delme.dat.3") +
                "\nThe region's data has changed since, so they cannot be added here.\n"
                "Compare the copy with BASE.DAT (see the guide).");
  ASSERT_TRUE(form->CloseWorkingFiles());
  ASSERT_TRUE(form->OpenWorkingFiles());
  EXPECT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(Work("delme.dat.3"), "another region's data\r\n" + kEntry17);
}

// A working copy deleted during the run: the next save is fatal and creates nothing, so the
// copy can never come back as a one-line BASE.DAT.
TEST_F(RegionLockFormTest, ASaveIntoAVanishedCopyIsFatalAndCreatesNothing) {
  StartQuietly();
  Save(*form);
  std::remove(region.WorkPath("delme.dat").c_str());
  script.AnswerBox(MbResult::Ok);
  Save(*form);
  ASSERT_EQ(script.Boxes().size(), 3u);
  EXPECT_EQ(script.Boxes()[2].Text, "Closing down because\ncan't update tempory database file\n" +
                                        region.WorkPath("delme.dat"));
  EXPECT_FALSE(form->IsWindow());
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_EQ(Work("delme.bag"), BagFile(18)) << "bag 18's number not advanced";
  EXPECT_EQ(Real("BASE.DAT"), kBase);
  EXPECT_TRUE(RegionFixture::Exists(LockPath())) << "a fatal end keeps the lock";
}

// Copies that no longer hold what this run put there replace nothing at the end of the run:
// both are moved aside, and when the database copy is not this run's as it made it, the run's
// entries are written anew after the region's data as it is now; the user is told where.
TEST(WorkNotPutInPlace, CopiesThatNoLongerMatchAreKeptAsideAndReplaceNothing) {
  struct Case {
    const char* name;
    std::function<void(const RegionFixture&)> change;
    std::string movedBase;  // what delme.dat.1 holds afterwards
    const char* kept;       // the copy the user is sent to
    std::string keptBase;   // what it holds
  };
  const std::vector<Case> cases = {
      {"database copy made again, holding only the new line",
       [](const RegionFixture& r) { RegionFixture::WriteBytes(r.WorkPath("delme.dat"), kEntry17); },
       kEntry17, "delme.dat.2", kBase + kEntry17},
      {"database copy made again from the region's data",
       [](const RegionFixture& r) { RegionFixture::WriteBytes(r.WorkPath("delme.dat"), kBase); },
       kBase, "delme.dat.2", kBase + kEntry17},
      {"database copy replaced by a file with the same bytes",
       [](const RegionFixture& r) {
         const std::string bytes = Bytes(r.WorkPath("delme.dat"));
         std::remove(r.WorkPath("delme.dat").c_str());
         RegionFixture::WriteBytes(r.WorkPath("delme.dat"), bytes);
       },
       kBase + kEntry17, "delme.dat.2", kBase + kEntry17},
      {"database copy gone",
       [](const RegionFixture& r) { std::remove(r.WorkPath("delme.dat").c_str()); },
       kBase + kEntry17, "delme.dat.1", kBase + kEntry17},
      {"BASE.DAT replaced meanwhile",
       [](const RegionFixture& r) {
         RegionFixture::WriteBytes(r.FilePath("BASE.DAT"), kBase + Entry(900));
       },
       kBase + kEntry17, "delme.dat.2", kBase + Entry(900) + kEntry17},
      {"bag copy's counter lowered",
       [](const RegionFixture& r) {
         RegionFixture::WriteBytes(r.WorkPath("delme.bag"), BagFile(12));
       },
       kBase + kEntry17, "delme.dat.1", kBase + kEntry17},
      {"bag copy's site line changed",
       [](const RegionFixture& r) {
         std::string bag = BagFile(18);
         bag.replace(bag.find("WN13"), 4, "WN18");
         RegionFixture::WriteBytes(r.WorkPath("delme.bag"), bag);
       },
       kBase + kEntry17, "delme.dat.1", kBase + kEntry17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegionFixture run;
    run.WriteSampleRegion();
    run.RememberInProfile(1, 5, 2, 2, 3, "4");
    UiScript steps;
    steps.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Yes).AnswerBox(MbResult::Ok);
    auto started = StartForm();
    started->PressButton(TDlgClient::IdSaveEntry);
    c.change(run);
    const std::string realBase = Bytes(run.FilePath("BASE.DAT"));
    started->PressButton(TDlgClient::IdExit);
    ASSERT_EQ(steps.Boxes().size(), 3u);
    EXPECT_EQ(steps.Boxes()[2].Caption, "Work not put in place");
    EXPECT_EQ(steps.Boxes()[2].Text,
              "The working copies no longer match the region's files.\nNothing was replaced. "
              "This run's entries are kept in\n" +
                  run.WorkPath(c.kept));
    EXPECT_EQ(steps.Boxes()[2].Style, 0x30);
    EXPECT_FALSE(started->IsWindow());
    EXPECT_EQ(Bytes(run.FilePath("BASE.DAT")), realBase);
    EXPECT_EQ(Bytes(run.FilePath("BAG.DAT")), BagFile(17));
    EXPECT_FALSE(RegionFixture::Exists(run.FilePath("BASE.OLD")));
    if (std::string(c.kept) != "delme.dat.1") {
      EXPECT_EQ(Bytes(run.WorkPath("delme.dat.1")), c.movedBase);
    }
    EXPECT_EQ(Bytes(run.WorkPath(c.kept)), c.keptBase);
    EXPECT_FALSE(RegionFixture::Exists(run.WorkPath("delme.dat")));
    EXPECT_FALSE(RegionFixture::Exists(run.WorkPath("BONARIX.LCK")));
  }
}

// Two spellings of the backup left by earlier tools: both go, and the end of the run succeeds.
TEST_F(RegionLockFormTest, BackupsInTwoSpellingsDoNotStopTheEndOfARun) {
  RegionFixture::WriteBytes(region.WorkPath("PACBASE.OLD"), "upper\r\n");
  RegionFixture::WriteBytes(region.WorkPath("pacbase.old"), "lower\r\n");
  StartQuietly();
  Save(*form);
  script.AnswerBox(MbResult::Yes);
  form->PressButton(TDlgClient::IdExit);
  ASSERT_EQ(script.Boxes().size(), 2u) << script.Boxes().back().Text;
  EXPECT_EQ(Real("BASE.DAT"), kBase + kEntry17);
  int backups = 0;
  for (const auto& entry : std::filesystem::directory_iterator(region.DataDirectory())) {
    const std::string name = entry.path().filename().string();
    if (name == "PACBASE.OLD" || name == "pacbase.old") {
      ++backups;
      EXPECT_EQ(Bytes(entry.path().string()), kBase) << name;
    }
  }
  EXPECT_EQ(backups, 1);
}

// A lock that cannot be made or read (here a directory stands under its name) is said so and
// never counts as taken: no copy is made, and nothing is removed.
TEST_F(RegionLockFormTest, ALockThatCannotBeTakenIsReportedAndNoCopyIsMade) {
  std::filesystem::create_directory(LockPath());
  script.AnswerBox(MbResult::Ok);
  form = StartForm();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Caption, "Unable to lock region files\n");
  EXPECT_EQ(script.Boxes()[0].Style, 0x40);
  EXPECT_EQ(script.Boxes()[0].Text,
            "Unable to lock region\nPacific coast\n" + LockPath() + "\nIs a directory\n");
  EXPECT_TRUE(std::filesystem::is_directory(LockPath()));
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  form->PressButton(TDlgClient::IdExit);
  EXPECT_FALSE(form->IsWindow());
  EXPECT_TRUE(std::filesystem::is_directory(LockPath()));
}

}  // namespace
