/*
 * Shows how much of a file has been read, in whole megabytes, on one line redrawn after a carriage
 * return. Update redraws when the megabyte count changes; Finish blanks the line, and does nothing
 * when none is shown.
 */
#include "tools/Progress.h"

#include <unistd.h>

#include <utility>

#include "tools/MessageText.h"

namespace {

constexpr std::uint64_t kMegabyte = 1u << 20;

}  // namespace

Progress::Display Progress::ForStandardError(std::uint64_t totalBytes) {
  return totalBytes >= kLargeFile && ::isatty(STDERR_FILENO) == 1 ? Display::On : Display::Off;
}

Progress::Progress(std::ostream& out, const std::string& label, std::uint64_t totalBytes,
                   Display display)
    : out_(out), label_(Printable(label)), totalBytes_(totalBytes), on_(display == Display::On) {}

Progress::~Progress() { Finish(); }

void Progress::Update(std::uint64_t done) {
  if (!on_) return;
  const std::uint64_t megabyte = done / kMegabyte;
  // Without shown_, the first call at megabyte 0 would match the initial lastMegabyte_ and draw
  // nothing.
  if (shown_ && megabyte == lastMegabyte_) return;
  lastMegabyte_ = megabyte;
  shown_ = true;
  // The total is rounded up, done down: 5,000,000 bytes, fully read, show as "4 of 5 MB".
  out_ << '\r' << label_ << ": " << megabyte << " of " << (totalBytes_ + kMegabyte - 1) / kMegabyte
       << " MB" << std::flush;
}

void Progress::Finish() {
  if (!shown_) return;
  shown_ = false;
  // Blanks over the progress text, then back to the line's start for what follows.
  out_ << '\r' << std::string(label_.size() + 40, ' ') << '\r' << std::flush;
}
