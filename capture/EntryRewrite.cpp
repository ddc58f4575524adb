#include "capture/EntryRewrite.h"

#include <memory>
#include <string>

#include "platform/files/FileOps.h"
#include "platform/files/RawFile.h"

namespace {

constexpr std::size_t kBlock = 1 << 16;

/// Copies the rest of source to destination; false on a failed read or write.
bool CopyRest(RawFile& source, RawFile& destination) {
  std::unique_ptr<char[]> block(new char[kBlock]);
  for (;;) {
    const long n = source.Read(block.get(), kBlock);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!destination.WriteAll(block.get(), static_cast<std::size_t>(n))) return false;
  }
}

/// Copies exactly n bytes of source to destination; false when it ends sooner or fails.
bool CopyBytes(RawFile& source, RawFile& destination, std::int64_t n) {
  std::unique_ptr<char[]> block(new char[kBlock]);
  while (n > 0) {
    const long got = source.Read(block.get(), static_cast<std::size_t>(std::min<std::int64_t>(n, kBlock)));
    if (got <= 0) return false;
    if (!destination.WriteAll(block.get(), static_cast<std::size_t>(got))) return false;
    n -= got;
  }
  return true;
}

/// Reads exactly line.size() bytes of source; whether they are line.
bool Holds(RawFile& source, std::string_view line, bool& failed) {
  std::string found(line.size(), '\0');
  std::size_t got = 0;
  while (got < found.size()) {
    const long n = source.Read(found.data() + got, found.size() - got);
    if (n < 0) failed = true;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return found == line;
}

}  // namespace

RewriteResult ReplaceLine(std::string_view path, std::int64_t offset, std::string_view oldLine,
                          std::string_view newLine) {
  const std::string target(path);
  const std::string scratch = target + ".new";
  RawFile source = RawFile::Open(target, RawFile::Mode::Read);
  if (!source.IsOpen()) return RewriteResult::Failed;
  RawFile destination = RawFile::Open(scratch, RawFile::Mode::CreateTruncate);
  if (!destination.IsOpen()) return RewriteResult::Failed;
  RewriteResult result = RewriteResult::Failed;
  bool readFailed = false;
  if (!CopyBytes(source, destination, offset)) {
    result = RewriteResult::Failed;
  } else if (!Holds(source, oldLine, readFailed)) {
    result = readFailed ? RewriteResult::Failed : RewriteResult::Changed;
  } else if (destination.WriteAll(newLine.data(), newLine.size()) &&
             CopyRest(source, destination) && destination.Sync() && destination.Close() &&
             source.Close() && RenameReplace(scratch, target)) {
    SyncDirectory(target);  // the rename is made; a lost flush of it costs only this change
    return RewriteResult::Done;
  }
  destination.Close();
  Unlink(scratch);
  return result;
}

std::string WrittenSpaceCode(std::string_view line, const EntryLine& entry) {
  EntryLine numbers = entry;
  numbers.spaceCode = {};
  const std::string tail = FormatEntryLine(numbers);
  if (line.size() >= tail.size() && line.substr(line.size() - tail.size()) == tail &&
      line.size() - tail.size() <= EntryLine::kCodeSize) {
    return std::string(line.substr(0, line.size() - tail.size()));
  }
  return std::string(entry.spaceCode);
}
