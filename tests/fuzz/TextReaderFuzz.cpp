// The text-mode line reader and reading rules A and B over arbitrary bytes.
//
// Invariants: every line has 1 to 999 characters, no CR, no Ctrl-Z, and a line feed only as its
// last character; a line without a line feed is 999 characters long or the last one; the lines
// put together are the input's bytes before its first Ctrl-Z with every CR removed. The same
// holds when the bytes come from a file and a line straddles the reader's block edge. A walk by
// rule A or B hands over exactly the lines its count and its handler allow, in order, and
// leaves the reader at the next line. Each line's number is one more than the line feeds that
// ended the lines before it, and its offset is where its characters begin in the input (the
// carriage returns dropped before them included); what follows the first Ctrl-Z is read past
// the end exactly. With carriage returns kept, the lines are the input before its first Ctrl-Z.
// The joined file lines are the data split at line feeds, numbered from 1, the first NUL found.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/LineJoiner.h"
#include "platform/files/TextReader.h"
#include "refdata/ReadingRules.h"
#include "refdata/TextUtils.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/TempFolder.h"
#include "tests/fuzz/WalkModel.h"

namespace {

constexpr std::size_t kMaxLine = TextReader::kLineSize - 1;
constexpr char kCtrlZ = 26;
// The reader takes a file in blocks of this size; padding puts the input across the edge.
constexpr std::size_t kBlockSize = 64 * 1024;

// The data the lines must add up to: the bytes before the first Ctrl-Z, without any CR.
std::string ExpectedData(const std::string& bytes) {
  const std::string_view before = std::string_view(bytes).substr(0, bytes.find(kCtrlZ));
  std::string data;
  for (std::size_t begin = 0; begin < before.size();) {
    const std::size_t cr = std::min(before.size(), before.find('\r', begin));
    data.append(before.substr(begin, cr - begin));
    begin = cr + 1;
  }
  return data;
}

// The offset just past line's characters when they stand from at in bytes, carriage returns
// among (and before) them skipped.
std::size_t SpanEnd(const std::string& bytes, std::size_t at, const std::string& line) {
  for (const char c : line) {
    while (at < bytes.size() && bytes[at] == '\r') ++at;
    Require(at < bytes.size() && bytes[at] == c, "a line's characters stand from its offset");
    ++at;
  }
  return at;
}

// Reads every line of a reader over bytes that hold no NUL (so strlen is each line's length),
// then what lies past a Ctrl-Z.
std::vector<std::string> ReadAllLines(TextReader& reader, const std::string& bytes) {
  std::vector<std::string> lines;
  std::int64_t feeds = 0;
  std::size_t nextOffset = 0;
  while (const char* line = reader.ReadLine()) {
    lines.emplace_back(line);
    Require(reader.LineLength() == lines.back().size(), "LineLength is the line's length");
    Require(reader.LineBytes() == lines.back().size(), "LineBytes is the line's length");
    Require(reader.LineNumber() == feeds + 1, "a line's number counts the line feeds before it");
    Require(reader.IsContinuation() == (lines.size() > 1 && lines[lines.size() - 2].back() != '\n'),
            "a line continues the one before when that had no line feed");
    Require(reader.LineOffset() == nextOffset, "a line starts where the one before ended");
    nextOffset = SpanEnd(bytes, nextOffset, lines.back());
    if (lines.back().back() == '\n') ++feeds;
  }
  Require(reader.ReadLine() == nullptr, "the reader stays at the end once it has ended");
  const std::size_t ctrlZ = bytes.find(kCtrlZ);
  const std::size_t dataEnd = std::min(ctrlZ, bytes.size());
  Require(bytes.find_first_not_of('\r', nextOffset) >= dataEnd,
          "only carriage returns follow the last line");
  Require(reader.EndedAtCtrlZ() == (ctrlZ != std::string::npos),
          "the data end at a Ctrl-Z when there is one");
  std::string past;
  for (std::string_view rest = reader.ReadPastEnd(); !rest.empty(); rest = reader.ReadPastEnd())
    past += rest;
  Require(past == (ctrlZ == std::string::npos ? std::string() : bytes.substr(ctrlZ + 1)),
          "past the end are the bytes after the first Ctrl-Z");
  Require(!reader.ReadFailed(), "no read fails");
  return lines;
}

// With carriage returns kept, the lines put together are the input before its first Ctrl-Z.
void CheckKeptCarriageReturns(const std::string& raw) {
  TextReader reader = TextReader::FromBytes(raw, CarriageReturns::Keep);
  std::string joined;
  while (const char* line = reader.ReadLine()) {
    const std::string_view kept(line, reader.LineBytes());
    Require(!kept.empty() && kept.size() <= kMaxLine, "a kept line has 1 to 999 characters");
    const std::size_t lf = kept.find('\n');
    Require(lf == std::string_view::npos || lf + 1 == kept.size(),
            "a line feed only ends a kept line");
    joined += kept;
  }
  Require(joined == raw.substr(0, raw.find(kCtrlZ)),
          "the kept lines are the input before its Ctrl-Z");
}

// The joined lines of the raw input (NUL bytes and all) are its data split at line feeds; kept
// characters of each are the first of the whole line.
void CheckFileLines(const std::string& raw, std::size_t kept) {
  TextReader whole = TextReader::FromBytes(raw);
  TextReader cut = TextReader::FromBytes(raw);
  LineJoiner wholeLines(LineJoiner::kWhole);
  LineJoiner cutLines(kept);
  std::string joined;
  std::int64_t number = 0;
  bool lastEnded = true;
  while (wholeLines.ReadFrom(whole)) {
    const FileLine& line = wholeLines.Line();
    Require(lastEnded, "only the last line may lack its line feed");
    Require(line.number == ++number, "the file's lines are numbered from 1");
    Require(line.length == line.text.size(), "a line kept whole is its length");
    const std::size_t nul = line.text.find('\0');
    Require(line.firstNul == (nul == std::string_view::npos ? -1 : static_cast<std::int64_t>(nul)),
            "the first NUL's column");
    Require(line.text.find('\n') == std::string_view::npos, "a line holds no line feed");
    const std::string text(line.text);
    Require(cutLines.ReadFrom(cut), "a joiner that keeps less sees the same lines");
    const FileLine& short_ = cutLines.Line();
    Require(short_.length == line.length && short_.ended == line.ended &&
                short_.firstNul == line.firstNul,
            "a joiner that keeps less measures the same");
    Require(short_.text == text.substr(0, kept), "the kept characters are the line's first");
    joined += text;
    if (line.ended) joined += '\n';
    lastEnded = line.ended;
  }
  Require(!cutLines.ReadFrom(cut), "both joiners end together");
  Require(joined == ExpectedData(raw), "the file's lines are the data before Ctrl-Z without CR");
}

void CheckLines(const std::vector<std::string>& lines, const std::string& bytes) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    Require(!line.empty() && line.size() <= kMaxLine, "a line has 1 to 999 characters");
    Require(line.find('\r') == std::string::npos, "a line holds no CR");
    Require(line.find(kCtrlZ) == std::string::npos, "a line holds no Ctrl-Z");
    const std::size_t lf = line.find('\n');
    Require(lf == std::string::npos || lf + 1 == line.size(), "a line feed only ends a line");
    Require(lf != std::string::npos || line.size() == kMaxLine || i + 1 == lines.size(),
            "a line ends early only at its line feed or the end of the data");
    joined += line;
  }
  Require(joined == ExpectedData(bytes), "the lines are the data before Ctrl-Z without CR");
}

// The raw input holds NUL bytes where the checked copy has 0x01; the reader must split both
// alike, and each raw line must read, as a C string, like its piece of the raw data.
void CheckRawLines(const std::string& raw, const std::vector<std::string>& lines,
                   std::size_t moveAt) {
  const std::string data = ExpectedData(raw);
  TextReader reader = TextReader::FromBytes(raw);
  std::size_t offset = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == moveAt) {
      TextReader moved(std::move(reader));
      reader = std::move(moved);
    }
    const char* line = reader.ReadLine();
    Require(line != nullptr, "NUL bytes do not end the data");
    Require(line == CString(std::string_view(data).substr(offset, lines[i].size())),
            "a line with NUL bytes is split like the same line without them");
    Require(reader.LineLength() == std::strlen(line), "LineLength counts up to the first NUL");
    offset += lines[i].size();
  }
  Require(reader.ReadLine() == nullptr, "NUL bytes add no line");
}

// Lines of 79 characters ending in CR LF, so the edge may fall inside a line or its line end.
std::string Padding(std::size_t size) {
  static const std::string pattern = [] {
    std::string lines;
    while (lines.size() < kBlockSize) lines += std::string(79, 'p') + "\r\n";
    return lines;
  }();
  return pattern.substr(0, size);
}

void CheckFileReader(const std::string& visible, std::size_t edgeOffset) {
  const std::string bytes = Padding(kBlockSize - edgeOffset) + visible;
  const std::string path = TempFolder() / "lines.dat";
  WriteFileBytes(path, bytes);
  TextReader reader(path);
  Require(reader.IsOpen(), "the reader opens an existing file");
  CheckLines(ReadAllLines(reader, bytes), bytes);
}

void CheckWalk(const std::string& visible, const std::vector<std::string>& lines, ReadingRule rule,
               std::size_t stopAt) {
  TextReader reader = TextReader::FromBytes(visible);
  const std::int32_t count = ReadRecordCount(reader);
  Require(count == (lines.size() >= 2 ? ReadNumber(lines[1].c_str()) : 0),
          "the count is ReadNumber of the second line");
  const std::size_t records = lines.size() >= 2 ? lines.size() - 2 : 0;
  std::vector<std::string> handed;
  const WalkEnd end = WalkLines(reader, rule, count, [&](char* line) {
    handed.emplace_back(line);
    return handed.size() - 1 == stopAt ? Walk::Stop : Walk::Continue;
  });
  const WalkOutcome expected = ExpectedWalk(rule, count, records, stopAt);
  Require(end == expected.end, "the walk ends the way its count, data and handler say");
  Require(handed.size() == expected.handed, "the walk hands over the lines its rule allows");
  for (std::size_t i = 0; i < handed.size(); ++i) {
    Require(handed[i] == lines[2 + i], "the walk hands over the record lines in order");
  }
  const char* next = reader.ReadLine();
  const std::size_t nextIndex = 2 + handed.size();
  Require(nextIndex < lines.size() ? next != nullptr && lines[nextIndex] == next : next == nullptr,
          "the walk reads no line beyond the last it handed over");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  std::string visible = raw;
  for (char& c : visible) {
    if (c == '\0') c = '\x01';
  }

  TextReader reader = TextReader::FromBytes(visible);
  const std::vector<std::string> lines = ReadAllLines(reader, visible);
  CheckLines(lines, visible);
  CheckRawLines(raw, lines, size % 7);
  CheckKeptCarriageReturns(raw);
  CheckFileLines(raw, size == 0 ? 1 : 1 + data[0] % 1100);

  const std::size_t stopAt = size == 0 ? 0 : static_cast<std::uint8_t>(raw.back());
  CheckWalk(visible, lines, ReadingRule::A, stopAt);
  CheckWalk(visible, lines, ReadingRule::B, stopAt);

  // The file reader is costly to set up (a block of padding); one input in eight takes it.
  if (size >= 3 && (data[0] & 7) == 0) {
    CheckFileReader(visible, (data[1] | (data[2] << 8)) % 2048);
  }
  return 0;
}
