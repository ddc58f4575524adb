#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares: the way an invariant is stated, and how a target takes its
// knobs (a name width, a number) from the front of its input.

/// Aborts with what when ok is false, so libFuzzer keeps the input that broke the invariant.
/// Always on, whatever the build type.
void Require(bool ok, const char* what);

/// The input a target has not consumed yet. Knobs are taken from the front; what remains is the
/// data under test.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  /// The next byte (0 when the input is used up).
  std::uint8_t Byte();
  /// The next four bytes as a 32-bit value, little-endian (missing bytes are 0).
  std::int32_t Int32();
  /// A name width: one byte picks 0, a negative, the default, a narrow one, the largest, the
  /// smallest, or a width taken from the next four bytes.
  std::int32_t Width();
  /// The next at most n bytes.
  std::string_view Take(std::size_t n);
  /// Everything not consumed yet.
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

/// ReadNumber's contract, computed another way (strtoll, then clamped to 32 bits).
std::int32_t ExpectedNumber(const char* text);

/// The line as a C function sees it: the bytes before the first NUL.
std::string CString(std::string_view bytes);
