#include "platform/files/ControlBits.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// What the marks must be, byte by byte: the controls, the bit past the data, an empty word.
std::vector<std::uint64_t> Expected(const std::string& bytes) {
  std::vector<std::uint64_t> bits(ControlBitWords(bytes.size()), 0);
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i == bytes.size() || static_cast<unsigned char>(bytes[i]) < 32) bits[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return bits;
}

// Both markings, the one this processor runs and the one a processor without AVX2 runs, over
// every size around the 64-byte pieces and a long block, with every byte value (the bytes from
// 128 up must not count as controls, as a signed compare would have them).
TEST(ControlBitsTest, BothMarkingsFindEveryControlAndTheEnd) {
  std::mt19937 random(7);
  std::vector<std::string> inputs;
  for (std::size_t size = 0; size <= 200; ++size) {
    std::string bytes(size, 'x');
    for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? random() % 32 : 32 + random() % 224);
    inputs.push_back(bytes);
  }
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
  inputs.push_back(all);
  std::string block(65536 + 37, 'y');
  for (char& c : block) c = static_cast<char>(random());
  inputs.push_back(block);

  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(bytes.size());
    const std::vector<std::uint64_t> expected = Expected(bytes);
    // Words that hold garbage before, so that every one must be written.
    std::vector<std::uint64_t> marked(expected.size(), ~std::uint64_t{0});
    std::vector<std::uint64_t> baseline(expected.size(), ~std::uint64_t{0});
    MarkControlBits(bytes.data(), bytes.size(), marked.data());
    MarkControlBitsBaseline(bytes.data(), bytes.size(), baseline.data());
    EXPECT_EQ(marked, expected);
    EXPECT_EQ(baseline, expected);
  }
}

}  // namespace
