#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CaptureWorkflow.h"
#include "capture/WorkflowUser.h"

// A run of the capture workflow (no Qt, so that it may run in a forked child) on the sample's
// Pacific region, by a person who answers as a lab worker would, and who keeps a journal of
// what they were shown and confirmed. The journal goes to a pipe with plain write(2), past the
// file layer, so that it neither counts among the calls swept nor dies half written with them.

/// The sample's Pacific region as its profile names it.
inline constexpr const char* kPacificRegionLine = "PAC=Pacific coast,pacific/";
/// The site and space the sample's profile remembers: OTPT, and OTPT-02.
inline constexpr const char* kCrashSite = "OTPT";
inline constexpr const char* kCrashSpaceLine = "2   OTPT-02 Trench B, house depression";

/// One line of the journal: a word, a bag number (0 when none) and the rest of the line.
struct JournalRecord {
  std::string word;
  long bag = 0;
  std::string text;
};
/// The records of a journal's bytes, in order.
std::vector<JournalRecord> ParseJournal(std::string_view bytes);

/// What a child process left: its journal and how it ended.
struct ChildEnd {
  std::vector<JournalRecord> journal;
  bool exited = false;  // it ended by _exit/exit, not by a signal
  int status = -1;      // the exit status, or the signal's number
};
/// Runs body(journalFd) in a forked child, which then ends with _exit(0) (a body that returns
/// is a run whose end never came: its copies and lock stay, as after a crash). The parent
/// reads the journal to its end and waits for the child.
ChildEnd RunInChild(const std::function<void(int journalFd)>& body);

/// The lab worker at a workflow of the sample's Pacific region. Every question and message is
/// answered as planned and noted in the journal (journalFd < 0: kept in Shown only).
class CrashWorker : public WorkflowUser {
 public:
  CrashWorker(int journalFd, const std::string& profilePath);

  /// The answer to each "Recover entries?" (Yes unless told otherwise).
  void AnswerRecovery(Answer answer) { recoverAnswer_ = answer; }

  /// The form's start: the region, its copies and their bag numbers in use, then the
  /// remembered site (its line as the region's BAG.DAT holds it), space and selection (context
  /// 3, bone 10, taxon 302, one bone), and "started" in the journal, saying whether entries
  /// were taken back; false when the copies were not made.
  bool Start();
  /// "Save entry" with that many bones shown, OK to the bag's label: the save and the bag
  /// number's advance. The journal has "confirm" with the line the user was shown before the
  /// entry is written, and "saved" once both steps ended well.
  bool Save(int bones);
  /// The review's correction of bag's entry to that many bones ("correct" with the new line
  /// before it is written, "corrected" after), then the review's index read again.
  bool CorrectBones(long bag, int bones);
  /// The review's removal of this run's newest entry, Yes to the question ("remove" before,
  /// "removed" after), then the review's index read again.
  bool RemoveNewest();
  /// "Exit": Yes to "Save changes to the data base?" when asked, and the close.
  CaptureWorkflow::Closed End();

  /// Everything shown, one text each ("caption: text", "Error: ...", "Fatal: ...").
  const std::vector<std::string>& Shown() const { return shown_; }
  CaptureWorkflow& Flow() { return flow_; }

  Answer Ask(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) override;
  void ReportError(std::string_view message) override;
  void FatalError(std::string_view message) override;

 private:
  void Note(const std::string& word, long bag, std::string_view text);
  /// This run's entries as the review lists them: each line and where it begins.
  std::vector<std::pair<std::int64_t, std::string>> RunEntries();

  int journal_;
  Answer recoverAnswer_ = Answer::Yes;
  int bonesShown_ = 1;
  std::vector<std::string> shown_;
  CaptureWorkflow flow_;
};

/// Writes bytes to fd with write(2), whole (a pipe may take fewer at a time).
void WriteAllTo(int fd, std::string_view bytes);
