#include "capture/BagFileUpdate.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "refdata/BagLine.h"

namespace {

// The header and the count come before the first site line.
constexpr std::int64_t kFirstSiteLine = 3;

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
  long start = -1;
  std::string asRead;
  std::int32_t oldBagNumber = 0;
  bool twice = false;
  std::int64_t lineNumber = kFirstSiteLine - 1;
  const std::int64_t lastLine =
      WalkSitesAsRead(file, nameWidth_, [&](const Bag& site, std::string_view line) {
        ++lineNumber;
        // A line cut short by a failed read may hold the code but not the bag number: rewriting
        // it would put the number over other digits. The failure is reported below.
        if (file.ReadFailed()) return Walk::Stop;
        if (!IsSite(site, siteNumber, siteCode)) return Walk::Continue;
        if (start >= 0) {
          // Two lines of one site: either may be the one the user's bags were counted on.
          twice = true;
          return Walk::Stop;
        }
        start = file.LineStart();
        asRead.assign(line);
        oldBagNumber = site.BagNumber();
        lineNumber_ = lineNumber;
        return Walk::Continue;
      });
  if (file.ReadFailed()) {
    Close();
    return Result::WriteFailed;
  }
  if (twice) {
    lineNumber_ = lastLine;
    return Result::Ambiguous;
  }
  if (start < 0) {
    lineNumber_ = lastLine + 1;
    return Result::NotFound;
  }
  oldBagNumber_ = oldBagNumber;
  // The line as read, line end included: the rewrite keeps its length, so writing exactly its
  // bytes back at its start moves nothing else in the file.
  std::optional<std::string> composed =
      ComposeBagLine(asRead, nameWidth_, siteNumber, siteCode, bagNumber);
  if (!composed) return Result::Misplaced;
  composed_ = std::move(*composed);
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

BagRaise RaiseBagNumber(std::string_view workBagPath, std::int32_t nameWidth,
                        std::int32_t siteNumber, std::string_view siteCode, std::int32_t atLeast) {
  BagRaise raise;
  BagFileUpdate update;
  if (!update.Open(workBagPath, nameWidth)) return raise;
  const std::int32_t target = std::min(atLeast, Bag::kLastBagNumber);
  raise.result = update.Prepare(siteNumber, siteCode, target);
  raise.lineNumber = update.LineNumber();
  raise.bagNumber = update.OldBagNumber();
  if (raise.result != BagFileUpdate::Result::Done &&
      raise.result != BagFileUpdate::Result::Misplaced) {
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
