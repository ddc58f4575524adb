#include "capture/CopyCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/LineJoiner.h"
#include "platform/files/RawFile.h"
#include "platform/files/TextReader.h"
#include "refdata/Item.h"

namespace {

constexpr size_t kChunk = size_t{64} * 1024;
constexpr char kEndOfData = 0x1a;

// Reads up to size bytes, fewer only at the end of the file; -1 on a read error.
long ReadFull(RawFile& file, char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const long n = file.Read(buffer + got, size - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

// A file's line as it stands, its line feed (when it has one) included.
std::string AsWritten(const FileLine& line) {
  std::string text(line.text);
  if (line.ended) text += '\n';
  return text;
}

// A digest of a stream of bytes, the same however the stream is cut into reads: not a
// defence against a forger, a check that a file is still the one it was.
class Digest {
 public:
  void Add(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      state_ = (state_ ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ULL;
    }
    length_ += static_cast<std::int64_t>(n);
    if (n > 0) last_ = bytes[n - 1];
  }
  DataPrint Print() const { return DataPrint{length_, state_, length_ == 0 || last_ == '\n'}; }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ULL;
  std::int64_t length_ = 0;
  char last_ = 0;
};

bool DigitOrBlank(char c) { return c == ' ' || (c >= '0' && c <= '9'); }

// A site line whose only change is its bag number, raised: the bytes that differ form one
// stretch of digits and blanks, and the parsed site number, code and name are the same.
bool OnlyBagNumberRaised(const std::string& now, const std::string& was, std::int32_t nameWidth) {
  if (now.size() != was.size()) return false;
  size_t first = 0;
  while (first < now.size() && now[first] == was[first]) ++first;
  size_t last = now.size();
  while (last > first && now[last - 1] == was[last - 1]) --last;
  for (size_t i = first; i < last; ++i) {
    if (!DigitOrBlank(now[i]) || !DigitOrBlank(was[i])) return false;
  }
  Bag before;
  Bag after;
  before.Parse(was.c_str(), nameWidth);
  after.Parse(now.c_str(), nameWidth);
  return before.Number() == after.Number() && std::strcmp(before.Code(), after.Code()) == 0 &&
         before.Name() == after.Name() && after.BagNumber() > before.BagNumber();
}

}  // namespace

CopyMatch DatabaseCopyExtends(std::string_view work, std::string_view current) {
  RawFile real = RawFile::Open(current, RawFile::Mode::Read);
  if (!real.IsOpen()) return CopyMatch::Unreadable;
  RawFile copy = RawFile::Open(work, RawFile::Mode::Read);
  // A copy that vanished is the case this check is for, not a failing disk.
  if (!copy.IsOpen()) return errno == ENOENT ? CopyMatch::Differs : CopyMatch::Unreadable;
  std::vector<char> a(kChunk);
  std::vector<char> b(kChunk);
  while (true) {
    const long n = ReadFull(real, a.data(), a.size());
    if (n < 0) return CopyMatch::Unreadable;
    const char* end =
        static_cast<const char*>(std::memchr(a.data(), kEndOfData, static_cast<size_t>(n)));
    const size_t data = end ? static_cast<size_t>(end - a.data()) : static_cast<size_t>(n);
    if (data > 0) {
      const long got = ReadFull(copy, b.data(), data);
      if (got < 0) return CopyMatch::Unreadable;
      if (got != static_cast<long>(data) || std::memcmp(a.data(), b.data(), data) != 0)
        return CopyMatch::Differs;
    }
    if (end != nullptr || static_cast<size_t>(n) < a.size()) return CopyMatch::Matches;
  }
}

CopyMatch BagCopyOnlyAdvances(std::string_view work, std::string_view current,
                              std::int32_t nameWidth) {
  // Both read a line at a time as they stand (carriage returns kept, up to the end of data),
  // so a bag file of any size takes the memory of its longest line, not its size.
  TextReader was(current, CarriageReturns::Keep);
  if (!was.IsOpen()) return CopyMatch::Unreadable;
  TextReader now(work, CarriageReturns::Keep);
  if (!now.IsOpen()) return now.OpenError() == ENOENT ? CopyMatch::Differs : CopyMatch::Unreadable;
  LineJoiner wasLines(LineJoiner::kWhole);
  LineJoiner nowLines(LineJoiner::kWhole);
  for (std::int64_t index = 0;; ++index) {
    const bool hasWas = wasLines.ReadFrom(was);
    const bool hasNow = nowLines.ReadFrom(now);
    if (was.ReadFailed() || now.ReadFailed()) return CopyMatch::Unreadable;
    if (!hasWas || !hasNow) return hasWas == hasNow ? CopyMatch::Matches : CopyMatch::Differs;
    const std::string nowLine = AsWritten(nowLines.Line());
    const std::string wasLine = AsWritten(wasLines.Line());
    if (nowLine == wasLine) continue;
    // The header and the count line never change.
    if (index < 2 || !OnlyBagNumberRaised(nowLine, wasLine, nameWidth)) return CopyMatch::Differs;
  }
}

std::optional<DataPrint> PrintOfFile(std::string_view path) {
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  if (!file.IsOpen()) return std::nullopt;
  std::vector<char> buffer(kChunk);
  Digest digest;
  while (true) {
    const long n = file.Read(buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    if (n == 0) return digest.Print();
    digest.Add(buffer.data(), static_cast<size_t>(n));
  }
}

CopyMatch DatabaseCopyHolds(std::string_view work, const DataPrint& base, std::string_view tail) {
  RawFile copy = RawFile::Open(work, RawFile::Mode::Read);
  if (!copy.IsOpen()) return errno == ENOENT ? CopyMatch::Differs : CopyMatch::Unreadable;
  std::vector<char> buffer(kChunk);
  Digest prefix;
  std::int64_t left = base.length;
  while (left > 0) {
    const long n =
        ReadFull(copy, buffer.data(), static_cast<size_t>(std::min<std::int64_t>(left, kChunk)));
    if (n < 0) return CopyMatch::Unreadable;
    if (n == 0) return CopyMatch::Differs;
    prefix.Add(buffer.data(), static_cast<size_t>(n));
    left -= n;
  }
  if (!(prefix.Print() == base)) return CopyMatch::Differs;
  std::string rest(tail.size() + 1, '\0');
  const long n = ReadFull(copy, rest.data(), rest.size());
  if (n < 0) return CopyMatch::Unreadable;
  // One byte more than the tail is asked for, so that anything past it shows.
  if (static_cast<size_t>(n) != tail.size() || rest.compare(0, tail.size(), tail) != 0)
    return CopyMatch::Differs;
  return CopyMatch::Matches;
}
