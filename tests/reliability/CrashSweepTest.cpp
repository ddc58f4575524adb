// The crash sweep: the fault sweep makes calls of the file layer fail; this one makes the
// program die. Each sequence of a lab's work (a save, a correction, a removal, a recovery, the
// end of a run) starts from the state a lab would be in, and runs in a child process that ends
// with _exit just before its k-th file call, for every k the sequence makes. A fresh run then
// starts on what the child left, takes every offered entry back, and ends with Yes; the files
// must then hold every entry the user was told was saved, once, as last shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "tests/reliability/CrashJudge.h"
#include "tests/reliability/CrashRun.h"
#include "tests/reliability/LabFiles.h"
#include "tests/reliability/SampleCopy.h"
#include "tests/support/TempDir.h"

namespace {

// The child's status when it was ended at its planned call.
constexpr int kKilled = 86;

const char* OpName(FileOp op) {
  switch (op) {
    case FileOp::Open:
      return "Open";
    case FileOp::Read:
      return "Read";
    case FileOp::Write:
      return "Write";
    case FileOp::Flush:
      return "Flush";
    case FileOp::Close:
      return "Close";
    case FileOp::Rename:
      return "Rename";
    case FileOp::Unlink:
      return "Unlink";
    case FileOp::Stat:
      return "Stat";
    case FileOp::List:
      return "List";
  }
  return "?";
}

// The journal of the child being killed, for its last words.
int killedJournal = -1;
void NoteKilled(FileOp op) {
  WriteAllTo(killedJournal, std::string("killed 0 ") + OpName(op) + " " +
                                std::to_string(FileFaults::Calls(op) + 1) + "\n");
}

using Step = void (*)(CrashWorker&);

/// A sequence: the runs that ended before it (each in a process of its own, ending without
/// the end of a run, as a crash does), the swept run up to the steps swept, and those steps,
/// which without a crash leave done (the start of a journal record) in the journal.
struct Sequence {
  const char* name;
  std::vector<Step> earlierRuns;
  Step prepare;
  Step swept;
  const char* done;
};

void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

// The run the sequences start from: the region open, bags 1235 (one bone) and 1236 (three)
// saved whole.
void StartAndSaveTwo(CrashWorker& worker) {
  worker.Start();
  worker.Save(1);
  worker.Save(3);
}

const Sequence kSequences[] = {
    {"Save", {}, StartAndSaveTwo, [](CrashWorker& w) { w.Save(1); }, "saved 1237"},
    {"Correction",
     {},
     StartAndSaveTwo,
     [](CrashWorker& w) { w.CorrectBones(1235, 5); },
     "corrected 1235"},
    {"Removal", {}, StartAndSaveTwo, [](CrashWorker& w) { w.RemoveNewest(); }, "removed 1236"},
    // A start after a crash: the crashed run's copies moved aside and offered, Yes.
    {"RecoveryAfterACrash",
     {StartAndSaveTwo},
     [](CrashWorker&) {},
     [](CrashWorker& w) { w.Start(); },
     "started 0 with entries taken back"},
    // The crashed run's copies already kept aside by a start that answered No and ended.
    {"RecoveryOfACopyKeptAside",
     {StartAndSaveTwo,
      [](CrashWorker& w) {
        w.AnswerRecovery(WorkflowUser::Answer::No);
        w.Start();
        w.End();
      }},
     [](CrashWorker&) {},
     [](CrashWorker& w) { w.Start(); },
     "started 0 with entries taken back"},
    {"End", {}, StartAndSaveTwo, [](CrashWorker& w) { w.End(); }, "closed 0 PutInPlace"},
};

std::string RecordText(const JournalRecord& record) {
  return record.word + " " + std::to_string(record.bag) +
         (record.text.empty() ? "" : " " + record.text);
}

/// Whether the steps swept ran through to what they are for.
bool DidItsWork(const Sequence& sequence, const std::vector<JournalRecord>& journal) {
  const std::string done = sequence.done;
  for (const JournalRecord& record : journal) {
    if (RecordText(record).compare(0, done.size(), done) == 0) return true;
  }
  return false;
}

/// The names in directory that are no file of the region's own (copies, the lock, a temporary
/// file), each after a blank.
std::string WorkFilesIn(const std::string& directory) {
  std::string names;
  for (const std::string& name : NamesIn(directory, "")) {
    if (name.compare(0, 3, "PAC") != 0) names += " " + name;
  }
  return names;
}

/// One try of a sequence on a fresh copy of the sample: killed before its k-th file call (0:
/// not killed), then the restart that takes everything back and ends with Yes.
struct Try {
  std::vector<JournalRecord> journal;  // every run's, in order
  ChildEnd swept;                      // the swept run's end
  long calls = -1;                     // the calls of the steps swept, when they ran through
  std::string killedAt;                // the kind of call it was killed before, and which
  std::string left;                    // what the killed run left in the region's directory
  std::string leftAfter;               // and what the two starts after it left there
  std::vector<std::string> restartShown;
  std::vector<std::string> problems;
};

Try RunTry(const Sequence& sequence, int k) {
  Try result;
  SampleCopy sample;
  const std::string profile = sample.Path("BONARIX.RUV");
  const std::string startBase = ReadFileBytes("pacific/PACBASE.DAT").value_or("");
  for (const Step earlier : sequence.earlierRuns) {
    const ChildEnd end = RunInChild([&](int journal) {
      CrashWorker worker(journal, profile);
      earlier(worker);
    });
    result.journal.insert(result.journal.end(), end.journal.begin(), end.journal.end());
    if (!end.exited || end.status != 0)
      result.problems.push_back("an earlier run did not end well");
  }
  result.swept = RunInChild([&](int journal) {
    CrashWorker worker(journal, profile);
    sequence.prepare(worker);
    const long before = FileFaults::AllCalls();
    if (k > 0) {
      FileFaults::Reset();  // each kind counted from here, for the note of where it ended
      killedJournal = journal;
      FileFaults::ExitAtCall(k, kKilled, NoteKilled);
    }
    sequence.swept(worker);
    FileFaults::ExitAtCall(0, 0);
    WriteAllTo(journal, "calls " + std::to_string(FileFaults::AllCalls() - before) + "\n");
  });
  for (const JournalRecord& record : result.swept.journal) {
    if (record.word == "calls") {
      result.calls = record.bag;
    } else if (record.word == "killed") {
      result.killedAt = record.text;
    } else {
      result.journal.push_back(record);
    }
  }

  result.left = WorkFilesIn("pacific");

  // Two starts, each taking back all it is offered: what the first left must not be offered
  // again by the second.
  FileFaults::Reset();
  const std::map<long, BagFate> fates = FatesOf(result.journal);
  std::vector<std::string> firstProblems;
  for (const char* const after : {"", "after a second start: "}) {
    CrashWorker restart(-1, profile);
    restart.AnswerRecovery(WorkflowUser::Answer::Yes);
    restart.Start();
    restart.End();
    if (*after == '\0') result.restartShown = restart.Shown();
    const std::vector<std::string> problems =
        CrashProblems(fates, startBase, "pacific/PACBASE.DAT", "pacific/PACBAG.DAT", kCrashSite);
    for (const std::string& problem : problems) {
      if (*after == '\0') {
        firstProblems.push_back(problem);
      } else if (std::find(firstProblems.begin(), firstProblems.end(), problem) !=
                 firstProblems.end()) {
        continue;
      }
      result.problems.push_back(after + problem);
    }
  }
  result.leftAfter = WorkFilesIn("pacific");
  if (k > 0 && !(result.swept.exited && result.swept.status == kKilled))
    result.problems.push_back("the run was not ended at call " + std::to_string(k) +
                              " (it took another way)");
  if (k == 0 && !(result.swept.exited && result.swept.status == 0))
    result.problems.push_back("the run without a crash did not end well");
  return result;
}

std::string Described(const Try& t) {
  std::string text;
  for (const std::string& problem : t.problems) text += "  " + problem + "\n";
  text += "  the runs' journal:";
  for (const JournalRecord& record : t.journal) text += " [" + RecordText(record) + "]";
  text += "\n  left by the killed run:" + t.left + "\n  left after the two starts:" + t.leftAfter;
  text += "\n  the restart was shown:";
  for (const std::string& shown : t.restartShown) {
    std::string one = shown;
    for (char& c : one) c = c == '\n' ? '|' : c;
    text += " [" + one + "]";
  }
  return text + "\n";
}

class CrashSweep : public testing::TestWithParam<Sequence> {};

TEST_P(CrashSweep, EveryConfirmedEntrySurvivesOnceWhereverTheProgramDies) {
  const Sequence& sequence = GetParam();
  const Try whole = RunTry(sequence, 0);
  ASSERT_GT(whole.calls, 0) << "the sequence made no file call";
  ASSERT_TRUE(DidItsWork(sequence, whole.swept.journal))
      << "without a crash the sequence never got to \"" << sequence.done << "\":\n"
      << Described(whole);
  EXPECT_TRUE(whole.problems.empty()) << "without a crash:\n" << Described(whole);

  int failed = 0;
  int lockAsked = 0;  // restarts that found the killed run's lock half made, and asked
  std::map<std::string, int> byKind;
  for (int k = 1; k <= whole.calls; ++k) {
    const Try t = RunTry(sequence, k);
    ++byKind[t.killedAt.substr(0, t.killedAt.find(' '))];
    for (const std::string& shown : t.restartShown)
      lockAsked += shown.compare(0, 14, "Region in use:") == 0;
    if (t.problems.empty()) continue;
    ++failed;
    ADD_FAILURE() << sequence.name << ": killed before call " << k << " (" << t.killedAt
                  << " of its kind):\n"
                  << Described(t);
  }
  std::string kinds;
  for (const auto& [kind, count] : byKind) kinds += " " + kind + " " + std::to_string(count);
  std::printf(
      "crash sweep %s: %ld kill points tried (%s), %d held, %d failed; the restart asked "
      "\"Region in use\" %d times\n",
      sequence.name, whole.calls, kinds.c_str() + 1, static_cast<int>(whole.calls) - failed, failed,
      lockAsked);
  RecordProperty("points", static_cast<int>(whole.calls));
  RecordProperty("failed", failed);
}

// The judge against files a crash could leave, so that a sweep that passes is one whose rules
// were looked at: each case one fault, or one outcome a crash may rightly have.
TEST(CrashJudge, FindsEachLossAndDoubleAndLetsThroughWhatACrashMayLeave) {
  const auto line = [](int bones, long bag) { return PacificEntryLine(bones, bag); };
  const auto bare = [&](int bones, long bag) {
    std::string text = line(bones, bag);
    return text.substr(0, text.size() - 2);
  };
  const std::vector<JournalRecord> saved1235 = {{"confirm", 1235, bare(1, 1235)},
                                                {"saved", 1235, ""}};
  std::vector<JournalRecord> corrected = saved1235;
  corrected.push_back({"correct", 1235, bare(5, 1235)});
  std::vector<JournalRecord> correcting = corrected;
  corrected.push_back({"corrected", 1235, ""});
  std::vector<JournalRecord> removed = saved1235;
  removed.push_back({"remove", 1235, bare(1, 1235)});
  std::vector<JournalRecord> removing = removed;
  removed.push_back({"removed", 1235, ""});
  struct Case {
    const char* what;
    std::vector<JournalRecord> journal;
    std::string added;    // after the sample's entries
    long counter;         // OTPT's in BAG.DAT
    const char* problem;  // the one problem found; nullptr: none
  };
  const Case cases[] = {
      {"a saved entry lost", saved1235, "", 1236, "confirmed and saved, is not in BASE.DAT"},
      {"a save cut before its line", {{"confirm", 1235, bare(1, 1235)}}, "", 1235, nullptr},
      {"a save cut after its line",
       {{"confirm", 1235, bare(1, 1235)}},
       line(1, 1235),
       1236,
       nullptr},
      {"an entry added twice", saved1235, line(1, 1235) + line(1, 1235), 1236,
       "site OTPT holds bag 1235 2 times"},
      {"a correction made, the old line found", corrected, line(1, 1235), 1236,
       "not as the user last saw it"},
      {"a correction cut, the old line found", correcting, line(1, 1235), 1236, nullptr},
      {"a correction cut, both lines found", correcting, line(1, 1235) + line(5, 1235), 1236,
       "site OTPT holds bag 1235 2 times"},
      {"a removal made, the entry found", removed, line(1, 1235), 1236,
       "removed, is still in BASE.DAT"},
      {"a removal cut, the entry gone", removing, "", 1235, nullptr},
      {"the counter left at a used number", saved1235, line(1, 1235), 1235,
       "BAG.DAT's counter for site OTPT is 1235"},
      {"a line no one confirmed", {}, line(1, 1235), 1236, "which no one confirmed"},
  };
  SampleCopy sample;
  const std::string base = *ReadFileBytes("pacific/PACBASE.DAT");
  const std::string bag = *ReadFileBytes("pacific/PACBAG.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes("pacific/PACBASE.DAT", base + c.added));
    ASSERT_TRUE(WriteBytes("pacific/PACBAG.DAT", WithSiteBagNumber(bag, "OTPT", c.counter)));
    const std::vector<std::string> problems = CrashProblems(
        FatesOf(c.journal), base, "pacific/PACBASE.DAT", "pacific/PACBAG.DAT", kCrashSite);
    if (c.problem == nullptr) {
      EXPECT_TRUE(problems.empty()) << problems.front();
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "none" : problems.back());
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, CrashSweep, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
