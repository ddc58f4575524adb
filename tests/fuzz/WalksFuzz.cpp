// The EQUIV.DAT and BAG.DAT walks over arbitrary bytes and name widths: the space blocks with
// their nested layer lines (text mode), the site lines cut at their line end (text mode), and
// the site lines as read from the binary update file with one line rewritten in place, as the
// bag advance does it.
//
// Invariants: the walks hand over exactly the records the counts, the data and the handler's
// answers allow, in file order, each parsed like a fresh record of its line; a walk reads no
// line past the point where it ended; every record keeps the RecordChecks invariants. The
// update file's lines tile the file (each begins where the last ended, at most 999 characters
// besides its carriage returns, a line feed only at the end); the rewrite changes only the
// bytes of its own line and never the file's length.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/TextReader.h"
#include "platform/files/UpdateFile.h"
#include "refdata/Item.h"
#include "refdata/NameWidth.h"
#include "refdata/ReadingRules.h"
#include "refdata/RegionFile.h"
#include "refdata/SiteWalk.h"
#include "refdata/SpaceWalk.h"
#include "refdata/TextUtils.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/RecordChecks.h"
#include "tests/fuzz/TempFolder.h"
#include "tests/fuzz/WalkModel.h"

namespace {

constexpr std::size_t kMaxLine = UpdateFile::kLineSize - 1;

// The handler's answers, from one 32-bit knob: the block (or site) at which to stop, and for
// every other space whether its layers are read or skipped.
class Answers {
 public:
  explicit Answers(std::uint32_t knob) : knob_(knob) {}
  std::size_t StopAt() const { return knob_ & 0xff; }
  SpaceAction ForSpace(std::size_t block) const {
    if (block == StopAt()) return SpaceAction::Stop;
    return ((knob_ >> (8 + block % 24)) & 1) != 0 ? SpaceAction::ReadLayers
                                                  : SpaceAction::SkipLayers;
  }

 private:
  std::uint32_t knob_;
};

std::vector<std::string> TextLines(const std::string& bytes) {
  TextReader reader = TextReader::FromBytes(bytes);
  std::vector<std::string> lines;
  while (const char* line = reader.ReadLine()) lines.emplace_back(line);
  return lines;
}

std::string Stripped(const std::string& line) { return line.substr(0, line.find('\n')); }

std::int32_t CountOf(const std::vector<std::string>& lines) {
  return lines.size() >= 2 ? ReadNumber(lines[1].c_str()) : 0;
}

// The line a record keeps (whatever the name width).
template <class Record>
std::string ParsedLine(const std::string& line) {
  Record record;
  record.Parse(line.c_str(), kDefaultNameWidth);
  return record.Line();
}

// One thing a walk showed its handler: a space or a layer, by its stored line.
struct Shown {
  bool space = false;
  std::string line;
  bool operator==(const Shown& other) const { return space == other.space && line == other.line; }
};

struct Outcome {
  std::vector<Shown> shown;
  WalkEnd end = WalkEnd::CountDone;
  std::size_t next = 0;  // index of the first line the walk did not read
};

// What walking the space blocks must show, read from the lines by the file's framing.
Outcome ExpectedSpaces(const std::vector<std::string>& lines, const Answers& answers) {
  Outcome out;
  std::size_t i = std::min<std::size_t>(2, lines.size());
  const std::int32_t count = CountOf(lines);
  const bool unbounded = count < 0;
  const std::size_t blocks = count > 0 ? static_cast<std::size_t>(count) : 0;
  for (std::size_t block = 0;; ++block) {
    if (!unbounded && block == blocks) {
      out.end = WalkEnd::CountDone;
      break;
    }
    if (i == lines.size()) {
      out.end = WalkEnd::DataEnded;
      break;
    }
    out.shown.push_back({true, ParsedLine<Space>(Stripped(lines[i++]))});
    const SpaceAction action = answers.ForSpace(block);
    if (action == SpaceAction::Stop) {
      out.end = WalkEnd::Stopped;
      break;
    }
    if (i == lines.size()) {
      out.end = WalkEnd::DataEnded;
      break;
    }
    const std::int32_t layers = ReadNumber(lines[i++].c_str());
    bool ended = false;
    for (std::int32_t j = 0; j < layers; ++j) {
      if (i == lines.size()) {
        ended = true;
        break;
      }
      const std::string layer = Stripped(lines[i++]);
      if (action == SpaceAction::ReadLayers) out.shown.push_back({false, ParsedLine<Layer>(layer)});
    }
    if (ended) {
      out.end = WalkEnd::DataEnded;
      break;
    }
  }
  out.next = i;
  return out;
}

void CheckNext(TextReader& reader, const std::vector<std::string>& lines, std::size_t next) {
  const char* line = reader.ReadLine();
  Require(next < lines.size() ? line != nullptr && lines[next] == line : line == nullptr,
          "a walk reads no line past the point where it ended");
}

void CheckSpaceWalk(const std::string& bytes, const std::vector<std::string>& lines,
                    const Answers& answers, std::int32_t width) {
  TextReader reader = TextReader::FromBytes(bytes);
  const std::int32_t count = ReadRecordCount(reader);
  Outcome got;
  std::size_t block = 0;
  got.end = WalkSpaces(
      reader, count, width,
      [&](const Space& space) {
        CheckSpace(space);
        got.shown.push_back({true, space.Line()});
        return answers.ForSpace(block++);
      },
      [&](const Layer& layer) {
        CheckLayer(layer);
        got.shown.push_back({false, layer.Line()});
      });
  const Outcome expected = ExpectedSpaces(lines, answers);
  Require(got.shown == expected.shown,
          "the space walk shows the spaces and layers the counts give");
  Require(got.end == expected.end, "the space walk ends the way the counts and answers say");
  CheckNext(reader, lines, expected.next);
}

// Rule B over the site lines, each handed cut at its line end.
void CheckSiteWalk(const std::string& bytes, const std::vector<std::string>& lines,
                   const Answers& answers, std::int32_t width) {
  TextReader reader = TextReader::FromBytes(bytes);
  const std::int32_t count = ReadRecordCount(reader);
  std::size_t handed = 0;
  const WalkEnd end =
      WalkSites(reader, count, width, SiteLine::Stripped, [&](const Bag& site, char* line) {
        const std::size_t index = 2 + handed;
        Require(index < lines.size() && Stripped(lines[index]) == line,
                "the site walk hands the next line, cut");
        Require(std::string(site.Line()) == ParsedLine<Bag>(line),
                "the site is parsed from the line handed");
        CheckBag(site);
        return handed++ == answers.StopAt() ? Walk::Stop : Walk::Continue;
      });
  const std::size_t records = lines.size() >= 2 ? lines.size() - 2 : 0;
  const WalkOutcome expected =
      ExpectedWalk(RuleOf(RegionFile::Sites), count, records, answers.StopAt());
  Require(handed == expected.handed && end == expected.end,
          "the site walk takes the sites rule B allows");
  CheckNext(reader, lines, std::min<std::size_t>(2, lines.size()) + handed);
}

// One line of the update file: where it began and ended, and its bytes as a C string.
struct Piece {
  long start = 0;
  long end = 0;
  std::string line;
};

std::vector<Piece> UpdatePieces(const std::string& path, const std::string& bytes) {
  UpdateFile file(path);
  Require(file.IsOpen(), "the update file opens an existing file");
  std::vector<Piece> pieces;
  long position = 0;
  while (const char* line = file.ReadLine()) {
    const Piece piece{file.LineStart(), file.Position(), line};
    Require(piece.start == position && piece.end > piece.start,
            "update file lines follow one another, each of at least one byte");
    const std::string raw = bytes.substr(static_cast<std::size_t>(piece.start),
                                         static_cast<std::size_t>(piece.end - piece.start));
    // Carriage returns are kept but not counted, as the text reader drops them.
    const std::size_t crs = static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\r'));
    const std::size_t chars = raw.size() - crs;
    Require(chars <= kMaxLine, "an update file line holds at most 999 characters besides its CRs");
    const std::size_t lf = raw.find('\n');
    const bool atEnd = piece.end == static_cast<long>(bytes.size());
    Require(lf == std::string::npos ? chars == kMaxLine || atEnd : lf + 1 == raw.size(),
            "an update file line ends after its line feed, at 999 characters, or at the end");
    Require(piece.line == CString(raw), "an update file line is the file's bytes, CR and all");
    position = piece.end;
    pieces.push_back(piece);
  }
  Require(position == static_cast<long>(bytes.size()) && !file.ReadFailed(),
          "the update file's lines cover the whole file");
  return pieces;
}

// The bag advance: rule B over the site lines as read, the chosen site's number advanced and
// its line rewritten in place at the position where it began.
void CheckBagAdvance(const std::string& bytes, const Answers& answers, std::int32_t width) {
  const std::string path = TempFolder() / "delme.bag";
  WriteFileBytes(path, bytes);
  const std::vector<Piece> pieces = UpdatePieces(path, bytes);

  UpdateFile file(path);
  const std::int32_t count = ReadRecordCount(file);
  Require(count == (pieces.size() >= 2 ? ReadNumber(pieces[1].line.c_str()) : 0),
          "the bag file's count is ReadNumber of its second line");
  std::size_t handed = 0;
  long rewrittenAt = -1;
  std::string rewritten;
  WalkSites(file, count, width, SiteLine::AsRead, [&](const Bag& site, char* line) {
    const std::size_t index = 2 + handed++;
    Require(index < pieces.size() && pieces[index].line == line &&
                file.LineStart() == pieces[index].start,
            "the bag advance is handed each line as read, where it began");
    CheckBag(site);
    if (index - 2 != answers.StopAt()) return Walk::Continue;
    Bag advanced = site;
    advanced.NextBagNumber();
    const std::size_t length = std::strlen(line);
    advanced.WriteBagNumber(line);
    Require(std::strlen(line) == length, "WriteBagNumber keeps the line's length");
    Require(file.WriteAt(file.LineStart(), line, length), "the rewrite of an open file succeeds");
    rewrittenAt = file.LineStart();
    rewritten.assign(line, length);
    return Walk::Stop;
  });
  Require(file.Close(), "the update file closes");
  const std::size_t records = pieces.size() >= 2 ? pieces.size() - 2 : 0;
  Require(
      handed == ExpectedWalk(RuleOf(RegionFile::Sites), count, records, answers.StopAt()).handed,
      "the bag advance takes the sites rule B allows");

  std::string after;
  Require(ReadFileBytes(path, after), "the bag file can be read back");
  Require(after.size() == bytes.size(), "the rewrite never changes the file's length");
  std::string expected = bytes;
  if (rewrittenAt >= 0)
    expected.replace(static_cast<std::size_t>(rewrittenAt), rewritten.size(), rewritten);
  Require(after == expected, "only the rewritten line's bytes change");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::int32_t width = input.Width();
  const Answers answers(static_cast<std::uint32_t>(input.Int32()));
  const std::string bytes(input.Rest());
  const std::vector<std::string> lines = TextLines(bytes);

  CheckSpaceWalk(bytes, lines, answers, width);
  CheckSiteWalk(bytes, lines, answers, width);
  CheckBagAdvance(bytes, answers, width);
  return 0;
}
