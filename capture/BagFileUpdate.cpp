#include "capture/BagFileUpdate.h"

#include "refdata/Item.h"
#include "refdata/ReadingRules.h"
#include "refdata/SiteWalk.h"

#include <cstring>
#include <utility>

bool BagFileUpdate::Open(std::string_view workBagPath) {
  file_.emplace(workBagPath);
  if (!file_->IsOpen()) {
    file_.reset();
    return false;
  }
  return true;
}

BagFileUpdate::Result BagFileUpdate::RewriteSiteLine(const Bag& site) {
  if (!file_) {
    return Result::OpenFailed;
  }
  UpdateFile file = std::move(*file_);
  file_.reset();
  bool written = true;
  const std::int32_t count = ReadRecordCount(file);
  WalkSites(file, count, SiteLine::AsRead, [&](const Bag& scratch, char* line) {
    // A line cut short by a failed read may hold the code but not the bag number: rewriting
    // it would put the number over other digits. The failure is reported below.
    if (file.ReadFailed()) {
      return Walk::Stop;
    }
    if (std::strcmp(scratch.Code(), site.Code()) != 0) {
      return Walk::Continue;
    }
    // The line as read, line end included; the rewrite keeps its length, so writing exactly
    // its bytes back at its start moves nothing else in the file.
    const long start = file.LineStart();
    const size_t length = static_cast<size_t>(file.Position() - start);
    site.WriteBagNumber(line);
    written = file.WriteAt(start, line, length);
    return Walk::Stop;
  });
  // A read error would silently leave the old number in the file while the form shows the
  // new one; it is reported like a failed write.
  const bool readThrough = !file.ReadFailed();
  const bool closed = file.Close();
  return written && readThrough && closed ? Result::Done : Result::WriteFailed;
}

void BagFileUpdate::Close() {
  if (file_) {
    file_->Close();
    file_.reset();
  }
}
