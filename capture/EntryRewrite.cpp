#include "capture/EntryRewrite.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/files/Path.h"
#include "platform/files/RawFile.h"
#include "platform/files/ReplaceWhole.h"

namespace {

constexpr std::size_t kBlock = 1 << 16;

/// Every byte of the file at path; nothing when it cannot be opened or read through.
std::optional<std::string> ReadAll(std::string_view path) {
  RawFile file = RawFile::Open(path, RawFile::Mode::Read);
  if (!file.IsOpen()) return std::nullopt;
  std::string bytes;
  std::unique_ptr<char[]> block(new char[kBlock]);
  for (;;) {
    const long n = file.Read(block.get(), kBlock);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(block.get(), static_cast<std::size_t>(n));
  }
  if (!file.Close()) return std::nullopt;
  return bytes;
}

}  // namespace

RewriteResult ReplaceLine(std::string_view path, std::int64_t offset, std::string_view oldLine,
                          std::string_view newLine) {
  std::optional<std::string> bytes = ReadAll(path);
  if (!bytes) return RewriteResult::Failed;
  const std::size_t at = static_cast<std::size_t>(offset);
  if (offset < 0 || at > bytes->size() || bytes->compare(at, oldLine.size(), oldLine) != 0) {
    return RewriteResult::Changed;
  }
  bytes->replace(at, oldLine.size(), newLine);
  return ReplaceWhole(ResolvePath(path), *bytes) ? RewriteResult::Done : RewriteResult::Failed;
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
