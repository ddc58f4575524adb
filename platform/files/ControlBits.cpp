#include "platform/files/ControlBits.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BONARIX_AVX2_MARKING 1
#include <immintrin.h>
#endif

namespace {

using WordsFunction = void (*)(const char*, std::size_t, std::uint64_t*);

// The control bits of the 64 bytes at p (bit i for p[i]).
std::uint64_t WordBits(const char* p) {
  std::uint64_t bits = 0;
#ifdef __SSE2__
  const __m128i lastControl = _mm_set1_epi8(31);
  for (int i = 0; i < 4; ++i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const unsigned controls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(chunk, lastControl), chunk)));
    bits |= std::uint64_t{controls} << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) bits |= std::uint64_t{static_cast<unsigned char>(p[i]) < 32} << i;
#endif
  return bits;
}

// The control bits of each of words 64-byte pieces from p into bits.
void MarkWords(const char* p, std::size_t words, std::uint64_t* bits) {
  for (std::size_t i = 0; i < words; ++i) bits[i] = WordBits(p + 64 * i);
}

#ifdef BONARIX_AVX2_MARKING
// MarkWords 32 bytes a step: the marking is a pass over every byte read, and this halves it.
__attribute__((target("avx2"))) void MarkWordsAvx2(const char* p, std::size_t words, std::uint64_t* bits) {
  const __m256i lastControl = _mm256_set1_epi8(31);
  for (std::size_t i = 0; i < words; ++i) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64 * i));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64 * i + 32));
    const auto lowBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(low, lastControl), low)));
    const auto highBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(high, lastControl), high)));
    bits[i] = lowBits | std::uint64_t{highBits} << 32;
  }
}
#endif

WordsFunction ChooseMarkWords() {
#ifdef BONARIX_AVX2_MARKING
  __builtin_cpu_init();  // a reader may be made before the run-time has looked
  if (__builtin_cpu_supports("avx2")) return MarkWordsAvx2;
#endif
  return MarkWords;
}

// The whole pieces by markWords, then the bytes after them, the bit past them and the empty word.
void Mark(WordsFunction markWords, const char* bytes, std::size_t size, std::uint64_t* bits) {
  const std::size_t words = size / 64;
  markWords(bytes, words, bits);
  std::uint64_t last = 0;
  for (std::size_t i = words * 64; i < size; ++i) {
    last |= std::uint64_t{static_cast<unsigned char>(bytes[i]) < 32} << (i - words * 64);
  }
  bits[words] = last | std::uint64_t{1} << (size - words * 64);
  bits[words + 1] = 0;
}

}  // namespace

void MarkControlBits(const char* bytes, std::size_t size, std::uint64_t* bits) {
  static const WordsFunction markWords = ChooseMarkWords();
  Mark(markWords, bytes, size, bits);
}

void MarkControlBitsBaseline(const char* bytes, std::size_t size, std::uint64_t* bits) {
  Mark(MarkWords, bytes, size, bits);
}
