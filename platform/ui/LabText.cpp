/*
 * Converts between Windows-1252 bytes and QString, one character at a time.
 */
#include "platform/ui/LabText.h"

#include <QList>

#include "refdata/Cp1252.h"

QString FromLab(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) text.append(QChar(DecodeCp1252(static_cast<unsigned char>(c))));
  return text;
}

std::string ToLab(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  // UCS-4 joins a surrogate pair into one code, so it yields one '?', not two.
  for (char32_t code : text.toUcs4())
    bytes.push_back(static_cast<char>(EncodeCp1252(code).value_or('?')));
  return bytes;
}
