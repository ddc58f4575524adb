/*
 * Reads a file's header and count line, leaves the record lines to a walk run by the caller, then
 * reads the rest and words what it met as findings. Control runs through Open, the walk over
 * Reader(), ReportCount and Close. They share one forward-only reader, so a step out of order
 * would swallow lines another still needs. ReadCountLine leaves the flags and count from which
 * ReportCount builds its message, while the shape that ReportShape words is gathered during the
 * same reads.
 */
#include "tools/FramingChecks.h"

#include <cstring>

#include "tools/MessageText.h"
#include "tools/RecordChecks.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsBlankLine(const char* line) {
  while (IsBlank(*line)) ++line;
  return *line == '\0';
}

// No line at all, for asking a reading rule what it makes of a count alone.
struct NoLines {
  char* ReadLine() { return nullptr; }
};

// True when the rule reads no record with this count: the walk is asked, so that no rule is
// restated here.
bool ReadsNoRecord(ReadingRule rule, std::int32_t count) {
  // NoLines ends the data at the first read, so CountDone can come back only when the count
  // stopped the walk before it asked for a line.
  NoLines none;
  return WalkLines(none, rule, count, [](char*) { return Walk::Continue; }) == WalkEnd::CountDone;
}

}  // namespace

// A sign needs a digit after it: "-5 " passes, while "+", "5 sites" and an empty line do not.
bool IsBareNumber(const char* line) {
  const char* p = SkipBlanks(line);
  if (*p == '+' || *p == '-') ++p;
  if (!IsDecimalDigit(*p)) return false;
  while (IsDecimalDigit(*p)) ++p;
  while (IsBlank(*p)) ++p;
  return *p == '\0';
}

std::string StopsWithEmptyMessage(RegionFile file) {
  return "the program stops with \"" + std::string(KindOf(file).emptyMessage) + "\"";
}

FramedFile::FramedFile(const Kind& kind, FileFindings& findings, std::ostream& progressOut)
    : kind_(kind), findings_(findings), reader_(findings.Path(), progressOut) {}

std::unique_ptr<FramedFile> FramedFile::Open(const Kind& kind, FileFindings& findings,
                                             const RegionFiles& region, std::ostream& progressOut) {
  // Asked before opening, since on POSIX systems opening a directory for reading can succeed and
  // only the reads then fail.
  if (IsDirectoryAt(findings.Path())) {
    findings.Fault(0,
                   "is a directory, where the file belongs: the program reads no line from "
                   "it, so " +
                       kind.emptyEffect);
    return nullptr;
  }
  std::unique_ptr<FramedFile> file(new FramedFile(kind, findings, progressOut));
  if (!file->reader_.IsOpen()) {
    findings.Fault(0, std::string("cannot be opened (") + std::strerror(file->reader_.OpenError()) +
                          "): the program stops with \"" + KindOf(kind.file).missingMessage + "\"" +
                          region.SeparatorHint());
    return nullptr;
  }
  file->ReadCountLine();
  return file;
}

// A missing line leaves its flag false and the count 0, so ReportCount can tell an absent count
// line from one that reads as 0.
void FramedFile::ReadCountLine() {
  const char* header = reader_.ReadLine();
  if (header == nullptr) return;
  hasHeader_ = true;
  headerIsNumber_ = IsBareNumber(header);
  const char* countLine = reader_.ReadLine();
  if (countLine == nullptr) return;
  hasCountLine_ = true;
  count_ = ReadNumber(countLine);
  countHasDigits_ = ReadsDigits(countLine);
}

void FramedFile::ReportCount(bool dataEnded, std::int64_t recordsRead) {
  // The lines of the file (not the pieces of long ones) left unread that hold something.
  std::int64_t linesLeft = 0;
  std::int64_t firstLeft = 0;
  std::int64_t lastCounted = 0;
  while (const char* line = reader_.ReadLine()) {
    // Pieces of one long line share its number, so they count once. Line numbers start at 1, so
    // the initial 0 matches none.
    if (IsBlankLine(line) || reader_.LineNumber() == lastCounted) continue;
    lastCounted = reader_.LineNumber();
    if (linesLeft++ == 0) firstLeft = lastCounted;
  }
  const std::string headerHint =
      headerIsNumber_ ? " (line 1, the header, holds only a number: is the header line missing?)"
                      : "";
  if (!hasHeader_ || !hasCountLine_) {
    findings_.Fault(hasHeader_ ? 1 : 0, std::string(hasHeader_ ? "the file ends after its header"
                                                               : "the file is empty") +
                                            ": " + kind_.emptyEffect);
    return;
  }
  if (ReadsNoRecord(RuleOf(kind_.file), count_)) {
    std::string text = countHasDigits_ ? "the count on line 2 is " + std::to_string(count_)
                                       : std::string("line 2 holds no count, which reads as 0");
    text += ": " + kind_.emptyEffect;
    if (linesLeft > 0) text += "; " + Counted(linesLeft, "line") + " after it never read";
    findings_.Fault(2, text + headerHint);
    return;
  }
  if (dataEnded && count_ > 0) {
    findings_.Note(2, "the count on line 2 is " + std::to_string(count_) +
                          ", but the file holds only " + Counted(recordsRead, kind_.records) +
                          headerHint);
    return;
  }
  if (linesLeft == 0) return;
  findings_.Fault(2, "the count on line 2 is " + std::to_string(count_) +
                         ": the program never reads the " + Counted(linesLeft, "line") +
                         " after the last " + kind_.records + " it counts (from line " +
                         std::to_string(firstLeft) + ")" + headerHint);
}

// The mark is taken after the findings of the walk and ReportCount, so only the shape's findings
// move ahead, and the stable sort in TakeByLine keeps them first within a line. Finish moves the
// shape out, so this is called once, last.
void FramedFile::Close() {
  const FileShape shape = reader_.Finish();
  const std::size_t mark = findings_.Mark();
  ReportShape(shape);
  findings_.PutAhead(mark);
}

void FramedFile::ReportShape(const FileShape& shape) {
  for (const LongLine& longLine : shape.longLines) {
    // A line of 2500 characters and its line feed takes 2501, which needs 3 reads of at most 999,
    // so 2 more lines are reported.
    findings_.Fault(longLine.line,
                    "the line holds " + std::to_string(longLine.length) +
                        " characters; the program reads at most " + std::to_string(kTextReadSize) +
                        " at a time (its line end included), so it takes the rest as " +
                        Counted(longLine.pieces - 1, "more line") + " of its own");
  }
  for (const NulLine& nul : shape.nulLines) {
    findings_.Fault(nul.line, "a NUL byte in column " + std::to_string(nul.column) +
                                  " ends the line for the program");
  }
  const auto nulsListed = static_cast<std::int64_t>(shape.nulLines.size());
  // The list stops growing at kListedNuls, so a larger count means it is full and back() exists:
  // 130 such lines give 100 findings and one more for the other 30.
  if (shape.nulLineCount > nulsListed) {
    findings_.Fault(shape.nulLines.back().line,
                    "NUL bytes stand in " + Counted(shape.nulLineCount - nulsListed, "more line") +
                        " after this one");
  }
  if (shape.ctrlZ && shape.ctrlZ->linesWithDataAfter > 0) {
    findings_.Fault(shape.ctrlZ->line,
                    "a Ctrl-Z in column " + std::to_string(shape.ctrlZ->column) +
                        " ends the data: " + Counted(shape.ctrlZ->linesWithDataAfter, "line") +
                        " after it never read");
  }
  if (shape.readFailed) findings_.Fault(0, "reading the file failed before its end");
  if (!shape.utf8) return;
  std::string bytes;
  for (const char c : shape.utf8->bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    // The byte 0xC3 gives C from its high four bits and 3 from its low four. Where char is signed,
    // shifting it without the cast would give a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    bytes += std::string(bytes.empty() ? "" : " ") + kHex[byte >> 4] + kHex[byte & 15];
  }
  findings_.Fault(shape.utf8->line,
                  "the file is written as UTF-8 (column " + std::to_string(shape.utf8->column) +
                      " holds the bytes " + bytes +
                      " of one character): the program reads each byte as a Windows-1252 "
                      "character, so such names show garbled and every column after them "
                      "shifts; save the file as Windows-1252");
}
