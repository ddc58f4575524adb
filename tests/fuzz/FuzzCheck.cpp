/*
 * Turns a fuzzer's bytes into numbers, widths and slices by eating them from the front, and
 * supplies the abort and the reference readings that targets check against.
 */
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

std::uint8_t FuzzInput::Byte() {
  if (rest_.empty()) return 0;
  const auto byte = static_cast<std::uint8_t>(rest_.front());
  rest_.remove_prefix(1);
  return byte;
}

std::int32_t FuzzInput::Int32() {
  std::uint32_t value = 0;
  // The first byte taken is the lowest: 01 02 00 00 gives 513.
  for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{Byte()} << shift;
  return static_cast<std::int32_t>(value);
}

std::int32_t FuzzInput::Width() {
  switch (Byte() % 8) {
    case 0:
      return 0;
    case 1:
      // Ranges from -1 to -256.
      return -1 - Byte();
    case 2:
      return 40;
    case 3:
      return Byte() % 64;
    case 4:
      return std::numeric_limits<std::int32_t>::max();
    case 5:
      return std::numeric_limits<std::int32_t>::min();
    case 6:
      return std::numeric_limits<std::int32_t>::max() - Byte();
    default:
      return Int32();
  }
}

std::string_view FuzzInput::Take(std::size_t n) {
  const std::string_view part = rest_.substr(0, n);
  // Removes the length of part, not n, because substr shortens a request beyond the end.
  rest_.remove_prefix(part.size());
  return part;
}

std::int32_t ExpectedNumber(const char* text) {
  // Beyond 64 bits strtoll stops at its own limits, so the clamp below still holds.
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::string CString(std::string_view bytes) {
  return std::string(bytes.substr(0, std::min(bytes.size(), bytes.find('\0'))));
}
