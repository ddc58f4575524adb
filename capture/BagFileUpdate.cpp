#include "capture/BagFileUpdate.h"

#include "refdata/Item.h"
#include "refdata/ReadingRules.h"
#include "refdata/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The header and the count come before the first site line.
constexpr std::int64_t kFirstSiteLine = 3;

// A line of the binary copy as the program's text-mode readers will hand it over on the next
// run: every carriage return dropped, cut at the line feed. The site is matched, and the new
// line read back, in that form, so that a stray carriage return cannot shift the columns
// between the rewrite and the next reading. One reader serves a whole walk: a bag file may hold
// a hundred thousand sites, and no line costs an allocation.
class TextModeSite {
public:
  explicit TextModeSite(std::int32_t nameWidth) : nameWidth_(nameWidth) {}

  const Bag& Read(const char* line) {
    const size_t end = std::strcspn(line, "\n");
    const char* cr = static_cast<const char*>(std::memchr(line, '\r', end));
    if (cr == nullptr || cr == line + end - 1) {
      // The usual line: at most its own CR before the line feed.
      text_.assign(line, cr == nullptr ? end : end - 1);
    } else {
      text_.clear();
      for (size_t i = 0; i < end; ++i) {
        if (line[i] != '\r') text_ += line[i];
      }
    }
    site_.Parse(text_.c_str(), nameWidth_);
    return site_;
  }

private:
  std::int32_t nameWidth_;
  std::string text_;
  Bag site_;
};

// The header is skipped and the count read as text mode reads them (a carriage return inside
// the count's digits does not end the number there).
std::int32_t TextModeCount(UpdateFile& file) {
  if (file.ReadLine() == nullptr) return 0;
  const char* line = file.ReadLine();
  if (line == nullptr) return 0;
  std::string text;
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c != '\r') text += *c;
  }
  return ReadNumber(text.c_str());
}

bool IsSite(const Bag& record, std::int32_t siteNumber, std::string_view siteCode) {
  return record.Number() == siteNumber && siteCode == record.Code();
}

}  // namespace

bool BagFileUpdate::Open(std::string_view workBagPath, std::int32_t nameWidth) {
  lineStart_ = -1;
  nameWidth_ = nameWidth;
  file_.emplace(workBagPath);
  if (!file_->IsOpen()) {
    file_.reset();
    return false;
  }
  return true;
}

BagFileUpdate::Result BagFileUpdate::Prepare(std::int32_t siteNumber, std::string_view siteCode,
                                             std::int32_t bagNumber) {
  lineStart_ = -1;
  lineNumber_ = 0;
  oldBagNumber_ = 0;
  if (!file_) return Result::OpenFailed;
  UpdateFile& file = *file_;
  TextModeSite reader(nameWidth_);
  std::int64_t lineNumber = kFirstSiteLine - 1;
  long start = -1;
  std::string asRead;
  bool twice = false;
  const std::int32_t count = TextModeCount(file);
  WalkLines(file, ReadingRule::B, count, [&](char* line) {
    ++lineNumber;
    // A line cut short by a failed read may hold the code but not the bag number: rewriting
    // it would put the number over other digits. The failure is reported below.
    if (file.ReadFailed()) return Walk::Stop;
    // A last piece of nothing but carriage returns is no line to the text-mode readers (they
    // drop it whole), so it can be no site: the data end before it.
    const std::string_view piece(line, static_cast<size_t>(file.Position() - file.LineStart()));
    if (piece.find_first_not_of('\r') == std::string_view::npos) return Walk::Stop;
    if (!IsSite(reader.Read(line), siteNumber, siteCode)) return Walk::Continue;
    if (start >= 0) {
      // Two lines of one site: either may be the one the user's bags were counted on.
      twice = true;
      lineNumber_ = lineNumber;
      return Walk::Stop;
    }
    start = file.LineStart();
    asRead.assign(line, static_cast<size_t>(file.Position() - start));
    lineNumber_ = lineNumber;
    return Walk::Continue;
  });
  if (file.ReadFailed()) {
    Close();
    return Result::WriteFailed;
  }
  if (twice) return Result::Ambiguous;
  if (start < 0) {
    lineNumber_ = lineNumber + 1;
    return Result::NotFound;
  }
  Bag site = reader.Read(asRead.c_str());
  oldBagNumber_ = site.BagNumber();
  site.SetBagNumber(bagNumber);
  // The line as read, line end included: the rewrite keeps its length, so writing exactly its
  // bytes back at its start moves nothing else in the file. A NUL inside it would hide the rest
  // from the rewrite, so the line is refused rather than cut.
  if (std::memchr(asRead.data(), '\0', asRead.size()) != nullptr) return Result::Misplaced;
  std::string composed = asRead;
  site.WriteBagNumber(composed.data());
  const Bag& readBack = reader.Read(composed.c_str());
  if (!IsSite(readBack, siteNumber, siteCode) || readBack.BagNumber() != bagNumber) {
    return Result::Misplaced;
  }
  composed_ = std::move(composed);
  lineStart_ = start;
  return Result::Done;
}

BagFileUpdate::Result BagFileUpdate::Write() {
  if (!file_ || lineStart_ < 0) {
    Close();
    return Result::OpenFailed;
  }
  UpdateFile file = std::move(*file_);
  file_.reset();
  const long start = lineStart_;
  lineStart_ = -1;
  const bool written = file.WriteAt(start, composed_.data(), composed_.size());
  const bool closed = file.Close();
  return written && closed ? Result::Done : Result::WriteFailed;
}

void BagFileUpdate::Close() {
  lineStart_ = -1;
  if (file_) {
    file_->Close();
    file_.reset();
  }
}

BagRaise RaiseBagNumber(std::string_view workBagPath, std::int32_t nameWidth, std::int32_t siteNumber,
                        std::string_view siteCode, std::int32_t atLeast) {
  BagRaise raise;
  BagFileUpdate update;
  if (!update.Open(workBagPath, nameWidth)) return raise;
  const std::int32_t target = std::min(atLeast, Bag::kLastBagNumber);
  raise.result = update.Prepare(siteNumber, siteCode, target);
  raise.lineNumber = update.LineNumber();
  raise.bagNumber = update.OldBagNumber();
  if (raise.result != BagFileUpdate::Result::Done && raise.result != BagFileUpdate::Result::Misplaced) {
    update.Close();
    return raise;
  }
  // Already high enough: nothing to write, whatever a rewrite would have made of the line.
  if (raise.bagNumber >= target) {
    update.Close();
    raise.result = BagFileUpdate::Result::Done;
    return raise;
  }
  if (raise.result == BagFileUpdate::Result::Done) {
    raise.result = update.Write();
    if (raise.result == BagFileUpdate::Result::Done) raise.bagNumber = target;
  } else {
    update.Close();
  }
  return raise;
}
