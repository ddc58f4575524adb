/*
 * Plays one scripted run of the capture workflow, in a child process if wanted, and turns what it
 * reported back into records. CrashWorker drives the workflow and is also its user, so the
 * workflow's questions and errors come back to it in the middle of a step, and each becomes one
 * journal line written straight to the pipe. RunInChild reads that pipe until the child is gone,
 * and ParseJournal splits it up. Start has to succeed before the other steps, and a step's intent
 * is noted before its file work and its success after, so a cut run shows how far it got.
 */
#include "tests/reliability/CrashRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "capture/EntryIndex.h"
#include "capture/EntryRewrite.h"
#include "refdata/EntryLine.h"
#include "refdata/NameWidth.h"
#include "tests/reliability/LabFiles.h"

namespace {

/// The remembered site's line as the region's BAG.DAT holds it, line end removed; the form
/// applies that one and the workflow takes the working copy's counter where it is higher.
std::string SiteLineOf(const std::string& bagPath, const std::string& code) {
  const std::string bytes = ReadFileBytes(bagPath).value_or("");
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    // The length is checked first because compare throws when its start lies past the end of the
    // string. The code begins at byte 7, and the first line that matches wins.
    if (line.size() >= 7 + code.size() && line.compare(7, code.size(), code) == 0) return line;
    at = end + 1;
  }
  return std::string();
}

/// The number in "Save data for bag number:\n%5ld\nClick OK to save data".
long ConfirmedBag(std::string_view text) {
  // The number stands alone on the second line: strtol skips the padding of %5ld and stops at the
  // next line end, so "...number:\n 1235\nClick..." gives 1235. A text of one line gives -1.
  const size_t first = text.find('\n');
  if (first == std::string_view::npos) return -1;
  return std::strtol(std::string(text.substr(first + 1)).c_str(), nullptr, 10);
}

std::string WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

// A negative fd writes nothing, which lets a worker run without a journal. An interrupted write is
// tried again; after any other failure the rest is dropped without a word to the caller.
void WriteAllTo(int fd, std::string_view bytes) {
  while (fd >= 0 && !bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

std::vector<JournalRecord> ParseJournal(std::string_view bytes) {
  std::vector<JournalRecord> records;
  while (!bytes.empty()) {
    // A last line without a line end still counts: npos is cut down to the size, and so is the
    // step past it.
    const size_t end = std::min(bytes.find('\n'), bytes.size());
    const std::string line(bytes.substr(0, end));
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
    JournalRecord record;
    const size_t firstBlank = line.find(' ');
    record.word = line.substr(0, firstBlank);
    if (firstBlank != std::string::npos) {
      const size_t secondBlank = line.find(' ', firstBlank + 1);
      // Without a second blank the length runs far past the line and substr stops at its end, so
      // "calls 42" gives bag 42 and an empty text.
      record.bag = std::strtol(line.substr(firstBlank + 1, secondBlank - firstBlank - 1).c_str(),
                               nullptr, 10);
      if (secondBlank != std::string::npos) record.text = line.substr(secondBlank + 1);
    }
    records.push_back(std::move(record));
  }
  return records;
}

ChildEnd RunInChild(const std::function<void(int journalFd)>& body) {
  ChildEnd end;
  int fds[2];
  if (pipe(fds) != 0) return end;
  // Buffered output would be written twice, once by each process.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return end;
  }
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    // _exit keeps the child, a copy of the whole test program, from returning into the caller's
    // code or running its exit handlers.
    _exit(0);
  }
  // While the parent holds its own write end open, read never reports the end of the pipe and the
  // loop below would hang.
  close(fds[1]);
  std::string bytes;
  char buffer[4096];
  // The pipe is emptied before the wait: a child blocked on a full pipe would never end, and
  // waiting for it first would lock both.
  for (;;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  end.journal = ParseJournal(bytes);
  end.exited = WIFEXITED(status);
  // A child that calls _exit(86) gives exited true and 86; one ended by signal 11 gives exited
  // false and 11.
  end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return end;
}

CrashWorker::CrashWorker(int journalFd, const std::string& profilePath)
    : journal_(journalFd), flow_(*this, profilePath, kDefaultNameWidth) {}

// A record must stay on one line for ParseJournal, so line ends inside the text become '|' and
// carriage returns go. The blank after the number is written even when the text is empty.
void CrashWorker::Note(const std::string& word, long bag, std::string_view text) {
  std::string record = word + " " + std::to_string(bag) + " ";
  for (const char c : text) {
    if (c == '\n') {
      record += '|';
    } else if (c != '\r') {
      record += c;
    }
  }
  record += '\n';
  WriteAllTo(journal_, record);
}

WorkflowUser::Answer CrashWorker::Ask(std::string_view text, std::string_view caption, Icon,
                                      Buttons buttons) {
  shown_.push_back(std::string(caption) + ": " + std::string(text));
  if (caption == "Lable bag now") {
    // Noted before the answer reaches the workflow: from here on the bag may carry a label.
    const long bag = ConfirmedBag(text);
    // The expected line is built from the bones shown and the number in the question, not read
    // from a file, so it can be held against what the files later contain.
    Note("confirm", bag, WithoutLineEnd(PacificEntryLine(bonesShown_, bag)));
    return Answer::Ok;
  }
  Note("asked", 0, std::string(caption) + ": " + std::string(text));
  if (buttons == Buttons::Ok) return Answer::Ok;
  if (buttons == Buttons::OkCancel) return Answer::Ok;
  if (caption == "Recover entries?") return recoverAnswer_;
  // A lock left half written by a killed run reads as another program's.
  if (caption == "Region in use") return Answer::Yes;
  if (caption == "Save changes?") return Answer::Yes;
  return Answer::No;
}

void CrashWorker::ReportError(std::string_view message) {
  shown_.push_back("Error: " + std::string(message));
  Note("error", 0, message);
}

void CrashWorker::FatalError(std::string_view message) {
  shown_.push_back("Fatal: " + std::string(message));
  Note("fatal", 0, message);
  flow_.EndFatally();
}

bool CrashWorker::Start() {
  flow_.ApplyRegion(kPacificRegionLine);
  if (!flow_.OpenWorkingFiles() || !flow_.LoadBagNumbersInUse()) return false;
  // Read from the region's own BAG.DAT, not from the working copy, and after ApplyRegion, which
  // the path depends on.
  const std::string site = SiteLineOf(flow_.RegionFilePath("BAG.DAT"), kCrashSite);
  flow_.ApplySite(site.c_str());
  flow_.ApplySpace(kCrashSpaceLine);
  Selection chosen = flow_.Selected();
  chosen.LayerNo = 3;
  chosen.FishNo = 302;
  chosen.BoneNo = 10;
  chosen.BonesCount = 1;
  flow_.Select(chosen);
  bonesShown_ = 1;
  // Asked before this run has saved anything, so a true here comes from entries taken back.
  Note("started", 0, flow_.EntrySaved() ? "with entries taken back" : "with nothing to save");
  return true;
}

bool CrashWorker::Save(int bones) {
  Selection chosen = flow_.Selected();
  chosen.BonesCount = bones;
  flow_.Select(chosen);
  // Set before SaveEntry, because Ask builds the "confirm" line from it while the save is under
  // way.
  bonesShown_ = bones;
  // Taken before AdvanceBagNumber moves the number on; "saved" must name the bag just written. If
  // either step fails, the journal keeps "confirm" without "saved".
  const long bag = flow_.CurSite().BagNumber();
  if (!flow_.SaveEntry() || !flow_.AdvanceBagNumber()) return false;
  Note("saved", bag, "");
  return true;
}

std::vector<std::pair<std::int64_t, std::string>> CrashWorker::RunEntries() {
  std::vector<std::pair<std::int64_t, std::string>> entries;
  // The length of the region's BASE.DAT marks where this run's entries begin in the working copy.
  // A failure here or below gives an empty list, the same as a run with no entries.
  const std::optional<std::int64_t> runStart = DataLength(flow_.RegionFilePath("BASE.DAT"));
  if (!runStart) return entries;
  const std::optional<EntryIndex> index = EntryIndex::Build(flow_.WorkBasePath(), *runStart);
  if (!index) return entries;
  const auto lines = index->ReadLines(flow_.WorkBasePath(), index->FirstOfRun(), index->RunCount());
  if (!lines) return entries;
  for (size_t i = 0; i < lines->size(); ++i)
    entries.emplace_back(index->Start(index->FirstOfRun() + i), (*lines)[i]);
  return entries;
}

bool CrashWorker::CorrectBones(long bag, int bones) {
  for (const auto& [offset, line] : RunEntries()) {
    std::optional<EntryLine> entry = ParseEntryLine(line);
    if (!entry || entry->bagNumber != bag) continue;
    // As the correction dialog writes it: the code's bytes kept, the one writer.
    const std::string code = WrittenSpaceCode(line, *entry);
    entry->spaceCode = code;
    entry->bonesCount = bones;
    const std::string corrected = FormatEntryLine(*entry);
    // Noted before the replacement, so a crash inside it leaves "correct" without "corrected" and
    // either line may then be found.
    Note("correct", bag, WithoutLineEnd(PacificEntryLine(bones, bag)));
    if (!flow_.ReplaceEntryLine(offset, line, corrected)) return false;
    Note("corrected", bag, "");
    RunEntries();
    return true;
  }
  Note("missing", bag, "no entry of the bag to correct");
  return false;
}

bool CrashWorker::RemoveNewest() {
  // The list is kept in a local because offset and line below refer into it until the removal is
  // done.
  const auto entries = RunEntries();
  if (entries.empty()) {
    Note("missing", 0, "no entry to remove");
    return false;
  }
  const auto& [offset, line] = entries.back();
  const std::optional<EntryLine> entry = ParseEntryLine(line);
  // A line that does not parse is still removed, and is noted under bag -1.
  const long bag = entry ? entry->bagNumber : -1;
  Note("remove", bag, WithoutLineEnd(line));
  if (!flow_.RemoveEntryLine(offset, line)) return false;
  Note("removed", bag, "");
  RunEntries();
  return true;
}

CaptureWorkflow::Closed CrashWorker::End() {
  // When this returns false the run ends as Left with no "closed" record; a Left from
  // CloseWorkingFiles does get one.
  if (!flow_.AskSaveChanges()) return CaptureWorkflow::Closed::Left;
  const CaptureWorkflow::Closed closed = flow_.CloseWorkingFiles();
  Note("closed", 0,
       closed == CaptureWorkflow::Closed::PutInPlace ? "PutInPlace"
       : closed == CaptureWorkflow::Closed::Left     ? "Left"
                                                     : "Failed");
  return closed;
}
