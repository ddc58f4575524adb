/*
 * Turns the pieces a TextReader gives into whole lines of the file. ReadFrom feeds each piece to
 * Add until a line feed completes a line, and Finish hands over an unfinished last one. The pieces
 * share line_ and copy_, so they must arrive in reading order.
 */
#include "platform/files/LineJoiner.h"

#include <algorithm>

namespace {

// What the joiner reserves for a copy: the most a line usually needs.
constexpr std::size_t kUsualCopy = 4096;

}  // namespace

LineJoiner::LineJoiner(std::size_t kept) : kept_(kept) {
  copy_.reserve(std::min(kept_, kUsualCopy));
}

bool LineJoiner::ReadFrom(TextReader& reader) {
  while (const char* piece = reader.ReadLine()) {
    if (Add(reader, piece)) return true;
  }
  return Finish();
}

bool LineJoiner::Add(const TextReader& reader, const char* piece) {
  const std::size_t bytes = reader.LineBytes();
  // ReadLine gives null rather than an empty piece, so bytes is at least 1.
  const bool feed = piece[bytes - 1] == '\n';
  const std::size_t chars = bytes - (feed ? 1 : 0);
  if (!reader.IsContinuation()) {
    line_ = FileLine();
    line_.number = reader.LineNumber();
    copy_.clear();
    // The usual line, whole in one read, is handed on where the reader holds it.
    if (feed) {
      line_.text = std::string_view(piece, std::min(chars, kept_));
      line_.length = chars;
      line_.ended = true;
      if (reader.LineLength() < bytes)
        line_.firstNul = static_cast<std::int64_t>(reader.LineLength());
      pending_ = false;
      return true;
    }
  }
  if (reader.LineLength() < bytes && line_.firstNul < 0) {
    // length still counts only the earlier pieces: after 999 characters, a NUL at index 5 gives
    // column 1004.
    line_.firstNul = static_cast<std::int64_t>(line_.length + reader.LineLength());
  }
  // copy_ never outgrows kept_, so the subtraction cannot wrap.
  copy_.append(piece, std::min(chars, kept_ - copy_.size()));
  line_.length += chars;
  pending_ = !feed;
  if (!feed) return false;
  line_.text = copy_;
  line_.ended = true;
  return true;
}

bool LineJoiner::Finish() {
  if (!pending_) return false;
  pending_ = false;
  line_.text = copy_;
  line_.ended = false;
  return true;
}

DataEndPosition LineJoiner::End() const {
  // Number 0 means no line was begun.
  if (line_.number == 0) return DataEndPosition{};
  if (line_.ended) return DataEndPosition{line_.number + 1, 0};
  return DataEndPosition{line_.number, line_.length};
}
