#include "tools/FileShape.h"

#include <sys/stat.h>

#include <string>

#include "platform/files/FileOps.h"
#include "platform/files/Path.h"

namespace {

// The length of the UTF-8 character that starts at text[i] (a byte above 127), or 0 when the
// bytes there are not one well-formed character (overlong forms and surrogates included).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = i + 2; k < i + length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
}

// Looks through a line's kept text for bytes above 127: the first well-formed UTF-8 character
// is kept in first; a byte that is not part of one sets foreign.
void ScanEncoding(const FileLine& line, std::optional<Utf8Mark>& first, bool& foreign) {
  const std::string_view text = line.text;
  for (std::size_t i = 0; i < text.size() && !foreign; ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) continue;
    const std::size_t length = Utf8Length(text, i);
    // A character cut where the kept text of a long line ends says nothing either way.
    if (length == 0 && line.length > text.size() && text.size() - i < 4) return;
    if (length == 0) {
      foreign = true;
      return;
    }
    if (!first) {
      first =
          Utf8Mark{line.number, static_cast<std::int64_t>(i), std::string(text.substr(i, length))};
    }
    i += length - 1;
  }
}

}  // namespace

bool IsDirectoryAt(std::string_view labPath) {
  struct stat status {};
  return ::stat(ResolvePath(labPath).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

ShapeReader::ShapeReader(std::string_view labPath, std::ostream& progressOut)
    : ShapeReader(labPath, progressOut, FileSizeAt(labPath)) {}

ShapeReader::ShapeReader(std::string_view labPath, std::ostream& progressOut, std::uint64_t size)
    : reader_(labPath),
      progress_(progressOut, "reading " + std::string(labPath), size,
                Progress::ForStandardError(size)) {}

char* ShapeReader::ReadLine() {
  char* piece = reader_.ReadLine();
  if (piece == nullptr) {
    EndLines();
    return nullptr;
  }
  // The line is noted before the caller cuts it in place.
  if (joiner_.Add(reader_, piece)) Note(joiner_.Line());
  progress_.Update(reader_.BytesRead());
  return piece;
}

void ShapeReader::EndLines() {
  if (linesEnded_) return;
  linesEnded_ = true;
  if (joiner_.Finish()) Note(joiner_.Line());
}

void ShapeReader::Note(const FileLine& line) {
  const std::uint64_t taken = line.length + (line.ended ? 1 : 0);
  const auto linePieces = static_cast<std::int64_t>((taken + kTextReadSize - 1) / kTextReadSize);
  if (linePieces > 1) shape_.longLines.push_back(LongLine{line.number, line.length, linePieces});
  if (line.firstNul >= 0) {
    if (shape_.nulLines.size() < FileShape::kListedNuls)
      shape_.nulLines.push_back(NulLine{line.number, line.firstNul});
    ++shape_.nulLineCount;
  }
  if (!foreignBytes_) ScanEncoding(line, firstUtf8_, foreignBytes_);
}

FileShape ShapeReader::Finish() {
  while (ReadLine() != nullptr) {
  }
  shape_.ctrlZ = MeasureCtrlZ(reader_, joiner_);
  shape_.readFailed = reader_.ReadFailed();
  if (!foreignBytes_) shape_.utf8 = std::move(firstUtf8_);
  progress_.Finish();
  return std::move(shape_);
}
