/*
 * Feeds byte counts to a progress line and compares the exact characters written: a text redrawn
 * after a carriage return as whole megabytes pass, blanked out at the end, and nothing when
 * switched off.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/Progress.h"

namespace {

constexpr std::uint64_t kMegabyte = 1u << 20;

TEST(ProgressTest, RewritesItsLineOncePerMegabyteAndErasesIt) {
  std::ostringstream out;
  {
    // The total of 2.5 MB is shown as 3, and the inner block destroys progress, so the erasure is
    // written before out is compared.
    Progress progress(out, "reading x", 5 * kMegabyte / 2, Progress::Display::On);
    progress.Update(10);
    progress.Update(kMegabyte - 1);
    progress.Update(kMegabyte);
    progress.Update(kMegabyte + 10);
    progress.Update(2 * kMegabyte);
  }
  const std::string erase = "\r" + std::string(std::string("reading x").size() + 40, ' ') + "\r";
  EXPECT_EQ(out.str(),
            "\rreading x: 0 of 3 MB\rreading x: 1 of 3 MB\rreading x: 2 of 3 MB" + erase);
}

TEST(ProgressTest, ShowsNothingWhenOff) {
  std::ostringstream out;
  Progress progress(out, "reading x", 100 * kMegabyte, Progress::Display::Off);
  progress.Update(50 * kMegabyte);
  progress.Finish();
  EXPECT_EQ(out.str(), "");
}

TEST(ProgressTest, SmallFilesGetNoProgressLine) {
  EXPECT_EQ(Progress::ForStandardError(Progress::kLargeFile - 1), Progress::Display::Off);
}

}  // namespace
