// Two real programs on one region: a second process holds the sample's Pacific region while
// this one starts on it, and a second process that crashed (killed) after two saves leaves its
// entries for this one to take back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "capture/RegionLock.h"
#include "platform/ui/MessageBox.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/reliability/LabFiles.h"
#include "tests/reliability/RegionFiles.h"
#include "tests/reliability/SampleCopy.h"
#include "tests/reliability/SampleCycle.h"

namespace {

/// The region holder (RegionHolder.cpp) running on a sample copy, talked to through pipes.
class OtherProgram {
 public:
  OtherProgram(const std::string& sample, int saves) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      const std::string count = std::to_string(saves);
      execl(BONARIX_REGION_HOLDER, BONARIX_REGION_HOLDER, sample.c_str(), count.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    ToChild = fdopen(in[1], "w");
    FromChild = fdopen(out[0], "r");
  }
  ~OtherProgram() {
    if (ToChild) std::fclose(ToChild);
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    if (FromChild) std::fclose(FromChild);
  }

  /// The next line it prints; empty at its end.
  std::string Said() {
    char line[256];
    if (!FromChild || !std::fgets(line, sizeof line, FromChild)) return std::string();
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  /// Tells it to end its run with Exit and Yes; what it says then.
  std::string Exit() {
    std::fputs("exit\n", ToChild);
    std::fflush(ToChild);
    std::string said = Said();
    waitpid(Pid, nullptr, 0);
    Pid = -1;
    return said;
  }
  /// Ends it at once, as a crash or a power cut would.
  void Crash() {
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
  pid_t Id() const { return Pid; }

 private:
  pid_t Pid = -1;
  FILE* ToChild = nullptr;
  FILE* FromChild = nullptr;
};

// The holder's saves: one bone each, bags from kFirstBag on.
std::string PacificEntries(int saves) {
  std::string lines;
  for (long bag = kFirstBag; bag < kFirstBag + saves; ++bag) lines += PacificEntryLine(1, bag);
  return lines;
}

TEST(TwoPrograms, TheSecondIsAskedAndNoLeavesTheFirstsWorkToIt) {
  SampleCopy sample;
  const std::string base = *RegionFiles::Read(kPacific, "PAC").base;
  OtherProgram first(sample.Root(), 2);
  ASSERT_EQ(first.Said(), "ready");

  {
    UiScript script;
    script.AnswerBox(MbResult::No);
    auto second = StartForm();
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Caption, "Region in use");
    const LockOwner holder = ParseLockLine(*ReadFileBytes(kPacific + "BONARIX.LCK"));
    EXPECT_EQ(holder.pid, std::to_string(first.Id()));
    EXPECT_NE(script.Boxes()[0].Text.find(" on " + holder.host + " since "), std::string::npos);
    second->PressButton(TDlgClient::IdExit);
    EXPECT_FALSE(second->IsWindow());
  }
  EXPECT_EQ(ReadFileBytes(kPacific + "delme.dat"), base + PacificEntries(2))
      << "the first's copy untouched by the second";

  EXPECT_EQ(first.Exit(), "done");
  const RegionFiles after = RegionFiles::Read(kPacific, "PAC");
  EXPECT_EQ(after.base, base + PacificEntries(2));
  EXPECT_TRUE(after.copies.empty());
  EXPECT_FALSE(ReadFileBytes(kPacific + "BONARIX.LCK").has_value());
}

// The issue's own account: a crash after two saves, a start, Yes to the offer, Yes at the end.
TEST(TwoPrograms, ACrashedProgramsEntriesAreOfferedBackAndPutInPlace) {
  SampleCopy sample;
  const std::string base = *RegionFiles::Read(kPacific, "PAC").base;
  {
    OtherProgram crashed(sample.Root(), 2);
    ASSERT_EQ(crashed.Said(), "ready");
    crashed.Crash();
  }
  ASSERT_TRUE(ReadFileBytes(kPacific + "BONARIX.LCK").has_value());

  UiScript script;
  script.AnswerBox(MbResult::Yes);
  auto next = StartForm();
  ASSERT_EQ(script.Boxes().size(), 1u) << "a dead program's lock is taken without a question";
  EXPECT_EQ(script.Boxes()[0].Caption, "Recover entries?");
  EXPECT_NE(script.Boxes()[0].Text.find("2 entries (bag numbers 1235-1236)"), std::string::npos);
  EXPECT_EQ(next->BagText.GetText(), "1237");
  script.AnswerBox(MbResult::Yes);
  next->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(RegionFiles::Read(kPacific, "PAC").base, base + PacificEntries(2));
}

}  // namespace
