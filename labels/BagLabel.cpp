#include "labels/BagLabel.h"

#include <cctype>
#include <initializer_list>

#include "refdata/Cp1252.h"
#include "refdata/EntryLine.h"
#include "refdata/TextUtils.h"

namespace {

// The lab's bytes as the screen shows them.
std::string Utf8(std::string_view bytes) {
  std::string text;
  AppendUtf8FromCp1252(bytes, text);
  return text;
}

// A name as the label shows it.
std::string Shown(std::string_view bytes) { return Utf8(TrimBlanks(bytes)); }

// The parts that are not empty, two blanks between them.
std::string Joined(std::initializer_list<std::string> parts) {
  std::string line;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!line.empty()) line += "  ";
    line += part;
  }
  return line;
}

// A code as one piece of a file name: nothing in it can climb out of the directory or hide
// the file.
std::string FileNamePiece(std::string_view code) {
  std::string piece;
  for (char c : code) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = byte < 0x80 && std::isalnum(byte);
    piece += kept || c == '-' || c == '_' ? c : '_';
  }
  return piece.empty() ? "_" : piece;
}

std::string BonesText(std::int32_t count) {
  return std::to_string(count) + (count == 1 ? " bone" : " bones");
}

}  // namespace

std::optional<BagLabel> ComposeLabel(std::string_view entryLine, const LabelNames& names,
                                     std::string_view date, std::string* problem) {
  const std::optional<EntryLine> entry = ParseEntryLine(entryLine, problem);
  if (!entry) return std::nullopt;

  const std::string regionCode = Shown(names.regionCode);
  const std::string siteCode = Shown(names.siteCode);
  BagLabel label;
  label.bagNumber = std::to_string(entry->bagNumber);
  label.lines = {
      Joined({regionCode, Shown(names.regionName)}),
      Joined({siteCode, Shown(names.siteName)}),
      Joined({Utf8(entry->spaceCode), Shown(names.layerName)}),
      Shown(names.taxonName),
      Joined({Shown(names.boneName), BonesText(entry->bonesCount)}),
      std::string(date),
  };
  label.qrData = regionCode + ":" + siteCode + ":" + label.bagNumber +
                 ";taxon=" + std::to_string(entry->taxonNumber) +
                 ";bone=" + std::to_string(entry->boneNumber);
  label.fileStem = FileNamePiece(TrimBlanks(names.regionCode)) + "-" +
                   FileNamePiece(TrimBlanks(names.siteCode)) + "-" + label.bagNumber;
  return label;
}
