#include "app/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// What writeNumber promises, by the C library: "%g" where strtof reads it back as the same float,
// else the shortest form that reads back.
std::string byTheLibrary(float value) {
  char number[64];
  std::snprintf(number, sizeof number, " %g", static_cast<double>(value));
  if (!std::isfinite(value) || std::strtof(number, nullptr) == value) return number;
  char* const end = std::to_chars(number + 1, number + sizeof number, value).ptr;
  return std::string(number, end);
}

std::string written(float value) {
  char text[kNumberTextSize];
  return std::string(text, writeNumber(value, text));
}

float floatOfBits(uint32_t bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(NumberTextTest, AgreesWithTheLibraryOnFloatsOfEveryMagnitude) {
  // Every 4099th bit pattern: each exponent, both signs, zeros, subnormals, infinities and nans.
  for (uint64_t bits = 0; bits <= std::numeric_limits<uint32_t>::max(); bits += 4099) {
    const float value = floatOfBits(static_cast<uint32_t>(bits));
    ASSERT_EQ(byTheLibrary(value), written(value)) << "bits " << bits;
  }
}

TEST(NumberTextTest, AgreesWithTheLibraryOnTheNumbersModelsHold) {
  // Whole numbers on both sides of six digits, and decimals of up to four places, as placements
  // and rotations are written.
  for (int32_t i = -2000000; i <= 2000000; i += 997) {
    const float whole = static_cast<float>(i);
    ASSERT_EQ(byTheLibrary(whole), written(whole)) << i;
  }
  for (int32_t i = -200000; i <= 200000; ++i) {
    const float decimal = static_cast<float>(i) / 10000.0f;
    ASSERT_EQ(byTheLibrary(decimal), written(decimal)) << i;
  }
  for (const float edge : {0.0f, -0.0f, 999999.0f, -999999.0f, 1e6f, 1048576.0f, 0.5f, 1e-5f}) {
    EXPECT_EQ(byTheLibrary(edge), written(edge)) << edge;
  }
}

TEST(NumberTextTest, WritesTheShortForms) {
  EXPECT_EQ(" 0 -0 20 -1 1.5 1e+06 1.2345e-05 1.0000001 inf",
            written(0.0f) + written(-0.0f) + written(20.0f) + written(-1.0f) + written(1.5f) + written(1e6f) +
                written(1.2345e-5f) + written(1.0000001f) + written(std::numeric_limits<float>::infinity()));
}

}  // namespace
