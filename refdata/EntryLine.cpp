#include "refdata/EntryLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>
#include <utility>

#include "refdata/TextUtils.h"

std::string FormatEntryLine(const EntryLine& entry) {
  std::string_view code = entry.spaceCode.substr(0, EntryLine::kCodeSize);
  code = code.substr(0, code.find('\0'));
  // The code, then six numbers of at most 11 characters each with their blank, and CR LF.
  char line[EntryLine::kCodeSize + std::size_t{EntryLine::kNumbers} * 12 + 3];
  const int n = std::snprintf(line, sizeof line, "%.*s %5d %5d %5d %5d %5d %5d\r\n",
                              static_cast<int>(code.size()), code.data(), entry.spaceNumber,
                              entry.layerNumber, entry.boneNumber, entry.bonesCount,
                              entry.taxonNumber, entry.bagNumber);
  if (n < 0) return std::string();
  return std::string(line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
}

namespace {

// A 32-bit number has at most 10 digits.
constexpr int kMostDigits = 10;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool Fail(std::string* problem, std::string text) {
  if (problem != nullptr) *problem = std::move(text);
  return false;
}

// The columns of the usual field, which "%5d" fills.
constexpr std::size_t kPaddedColumns = 5;

// The usual field, as "%5d" leaves it after its blank: at most five digits right-aligned in the
// five columns before end, a blank before them; end moves to the blank. False, nothing changed,
// for any other field (wider, negative), which ReadFieldBackwards then reads.
bool ReadPaddedField(std::string_view line, std::size_t& end, std::int32_t& value) {
  if (end < kPaddedColumns + 1 || line[end - kPaddedColumns - 1] != ' ' ||
      !IsDecimalDigit(line[end - 1]))
    return false;
  std::int32_t number = 0;
  bool seenDigit = false;
  bool valid = true;
  for (std::size_t i = end - kPaddedColumns; i < end; ++i) {
    const char c = line[i];
    const bool digit = IsDecimalDigit(c);
    valid &= digit || (c == ' ' && !seenDigit);
    seenDigit |= digit;
    number = digit ? number * 10 + (c - '0') : number;
  }
  if (!valid) return false;
  value = number;
  end -= kPaddedColumns + 1;
  return true;
}

#ifdef __SSE2__
// The usual end of a line: six fields as "%5d" leaves them after their blanks, 36 bytes, read in
// one pass 16 bytes a step instead of field by field: a million lines are read at every export,
// and their digit counts vary from line to line, so a branch per character would be
// mispredicted. The fields' rule is ReadPaddedField's. False, nothing changed, when any of the
// six is another field; the fields are then read one by one.
constexpr std::size_t kPaddedSpan = EntryLine::kNumbers * (kPaddedColumns + 1);

// One 16-byte piece of the span: one bit for each byte that is a digit (digits) and a blank
// (blanks), and the digits' values with 0 for every other byte.
struct Piece {
  std::uint64_t digits;
  std::uint64_t blanks;
  __m128i values;
};

Piece ReadPiece(const char* at) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i values = _mm_sub_epi8(chunk, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  const __m128i isBlank = _mm_cmpeq_epi8(chunk, _mm_set1_epi8(' '));
  return {static_cast<unsigned>(_mm_movemask_epi8(isDigit)),
          static_cast<unsigned>(_mm_movemask_epi8(isBlank)), _mm_and_si128(values, isDigit)};
}

// Each byte of a piece's values times its place (weights, 16 of them), summed in pairs of bytes
// into eight pairs.
void SumPairs(__m128i values, const std::int16_t* weights, std::int32_t* pairs) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i* weight = reinterpret_cast<const __m128i*>(weights);
  _mm_store_si128(reinterpret_cast<__m128i*>(pairs),
                  _mm_madd_epi16(_mm_unpacklo_epi8(values, zero), weight[0]));
  _mm_store_si128(reinterpret_cast<__m128i*>(pairs + 4),
                  _mm_madd_epi16(_mm_unpackhi_epi8(values, zero), weight[1]));
}

// Every sixth bit from bit first on, one for each field.
constexpr std::uint64_t EveryField(int first) {
  std::uint64_t bits = 0;
  for (int i = 0; i < EntryLine::kNumbers; ++i)
    bits |= std::uint64_t{1} << (first + i * (kPaddedColumns + 1));
  return bits;
}

// Each byte's place in its field as a factor, for the three 16-byte pieces.
struct PlaceWeights {
  alignas(16) std::int16_t values[48];
};

constexpr PlaceWeights MakePlaceWeights() {
  constexpr std::int16_t kPlace[kPaddedColumns + 1] = {0, 10000, 1000, 100, 10, 1};
  PlaceWeights weights{};
  for (int i = 0; i < 48; ++i) weights.values[i] = kPlace[i % (kPaddedColumns + 1)];
  return weights;
}

bool ReadPaddedFields(std::string_view line, std::int32_t (&numbers)[EntryLine::kNumbers]) {
  if (line.size() < kPaddedSpan) return false;
  const char* span = line.data() + line.size() - kPaddedSpan;
  // The third piece overlaps the second so that no byte outside the span is read; only its last
  // four bytes (32 to 35) are new.
  const Piece first = ReadPiece(span);
  const Piece second = ReadPiece(span + 16);
  const Piece third = ReadPiece(span + kPaddedSpan - 16);
  const std::uint64_t digits = first.digits | second.digits << 16 | (third.digits >> 12) << 32;
  const std::uint64_t blanks = first.blanks | second.blanks << 16 | (third.blanks >> 12) << 32;
  constexpr std::uint64_t kWhole = (std::uint64_t{1} << kPaddedSpan) - 1;
  constexpr std::uint64_t kFieldBlanks = EveryField(0);
  constexpr std::uint64_t kLastDigits = EveryField(kPaddedColumns);
  // Each field a blank, then blanks or digits with no blank right after a digit (so its digits
  // are one run), a digit last.
  if ((blanks & kFieldBlanks) != kFieldBlanks || (digits & kLastDigits) != kLastDigits ||
      (digits | blanks) != kWhole || (digits << 1 & blanks & ~kFieldBlanks) != 0) {
    return false;
  }
  // Each digit times its place, summed in pairs of bytes; a field is then the sum of three pairs.
  static constexpr PlaceWeights kWeights = MakePlaceWeights();
  alignas(16) std::int32_t pairs[24];
  SumPairs(first.values, kWeights.values, pairs);
  SumPairs(second.values, kWeights.values + 16, pairs + 8);
  SumPairs(_mm_srli_si128(third.values, 12), kWeights.values + 32, pairs + 16);
  for (std::size_t i = 0; i < EntryLine::kNumbers; ++i)
    numbers[i] = pairs[3 * i] + pairs[3 * i + 1] + pairs[3 * i + 2];
  return true;
}
#endif

// Reads the field that ends just before end (blanks before end skipped) as a whole decimal
// number as printf's %d writes it, an optional '-' and digits, in one pass backwards; end moves
// to the field's start and past one blank before it (the blank the program writes between
// fields), so that ReadPaddedField can read the field before it.
bool ReadFieldBackwards(std::string_view line, std::size_t& end, std::int32_t& value,
                        std::string* problem) {
  while (end > 0 && IsBlank(line[end - 1])) --end;
  if (end == 0) return Fail(problem, "fewer than six numbers at the end of the line");
  std::size_t start = end;
  std::int64_t magnitude = 0;
  std::int64_t place = 1;
  int digits = 0;
  for (; start > 0 && IsDecimalDigit(line[start - 1]); --start, ++digits) {
    if (digits < kMostDigits) {
      magnitude += (line[start - 1] - '0') * place;
      place *= 10;
    }
  }
  const bool negative = start > 0 && line[start - 1] == '-';
  if (negative) --start;
  if (digits == 0 || (start > 0 && !IsBlank(line[start - 1]))) {
    while (start > 0 && !IsBlank(line[start - 1])) --start;
    return Fail(problem, "the last six fields should be whole numbers, but \"" +
                             std::string(line.substr(start, end - start)) + "\" is not one");
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (digits > kMostDigits || signedValue < std::numeric_limits<std::int32_t>::min() ||
      signedValue > std::numeric_limits<std::int32_t>::max()) {
    return Fail(problem,
                "\"" + std::string(line.substr(start, end - start)) + "\" does not fit in 32 bits");
  }
  value = static_cast<std::int32_t>(signedValue);
  end = start > 0 && line[start - 1] == ' ' ? start - 1 : start;
  return true;
}

// Reads the six numbers at the end of line, the last first; end moves to the start of the
// first one's field.
bool ReadNumbers(std::string_view line, std::int32_t (&numbers)[EntryLine::kNumbers],
                 std::size_t& end, std::string* problem, NumberRead read) {
#ifdef __SSE2__
  if (read == NumberRead::Wide && ReadPaddedFields(line, numbers)) {
    end -= kPaddedSpan;
    return true;
  }
#else
  static_cast<void>(read);  // without SSE2 every line is read field by field
#endif
  for (int i = EntryLine::kNumbers - 1; i >= 0; --i) {
    if (!ReadPaddedField(line, end, numbers[i]) &&
        !ReadFieldBackwards(line, end, numbers[i], problem))
      return false;
  }
  return true;
}

}  // namespace

std::optional<EntryLine> ParseEntryLine(std::string_view line, std::string* problem,
                                        NumberRead read) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::int32_t numbers[EntryLine::kNumbers];
  std::size_t end = line.size();
  if (!ReadNumbers(line, numbers, end, problem, read)) {
    if (TrimBlanks(line).empty()) Fail(problem, "the line is empty");
    return std::nullopt;
  }
  // The program writes a blank after the code even when the code is empty.
  if (end == 0 && !IsBlank(line.front())) {
    Fail(problem, "no blank between the space code and the first number");
    return std::nullopt;
  }
  const std::string_view code = TrimBlanks(line.substr(0, end));
  if (code.size() > EntryLine::kCodeSize) {
    Fail(problem, "the space code \"" + std::string(code) + "\" is longer than 7 characters");
    return std::nullopt;
  }
  EntryLine entry;
  entry.spaceCode = code;
  entry.spaceNumber = numbers[0];
  entry.layerNumber = numbers[1];
  entry.boneNumber = numbers[2];
  entry.bonesCount = numbers[3];
  entry.taxonNumber = numbers[4];
  entry.bagNumber = numbers[5];
  return entry;
}
