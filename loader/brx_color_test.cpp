/*
 * Pins the colour functions to worked values: a parameterised table checks components and alpha,
 * and three plain tests cover transparency, edges and packing. Many rows sit at the ends of ranges
 * or just outside them, so a shifted bound or a reordered lookup shows up as a named or traced
 * failure.
 */
#include "loader/brx_color.h"

#include <gtest/gtest.h>

#include "foundation/named_rows_testing.h"

namespace {

struct ComponentsCase {
  const char* name;
  uint32_t number;
  int32_t red, green, blue, alpha;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const ComponentsCase& row, std::ostream* out) { *out << row.name; }

class ColorComponentsTest : public ::testing::TestWithParam<ComponentsCase> {};

TEST_P(ColorComponentsTest, GivesComponentsAndAlpha) {
  const ComponentsCase& row = GetParam();
  // Starting at -1, which no row expects, makes a component left unwritten fail.
  int32_t red = -1, green = -1, blue = -1, alpha = -1;
  colorComponentsOfNumber(row.number, &red, &green, &blue, &alpha);
  EXPECT_EQ(row.red, red);
  EXPECT_EQ(row.green, green);
  EXPECT_EQ(row.blue, blue);
  EXPECT_EQ(row.alpha, alpha);
}

// Averages round down: 0x14F is 335, a dither of 4 (204, 0, 0) with 15 (255, 255, 255), giving
// 229, 127, 127. In 0x4F000F0 the halves F00 and 0F0 average to 127, 127, 0.
const ComponentsCase kComponentsCases[] = {
    {"Black", 0, 51, 51, 51, 255},
    {"White", 15, 255, 255, 255, 255},
    {"MainColourIsOrange", 16, 255, 128, 0, 255},
    {"EdgeColourIsOrange", 24, 255, 128, 0, 255},
    {"UnlistedIsOrange", 100, 255, 128, 0, 255},
    {"BeyondDirectColoursIsOrange", 0x8000000, 255, 128, 0, 255},
    {"BetweenDitherAndDirectIsOrange", 512, 255, 128, 0, 255},
    {"TransparentGrey", 40, 102, 102, 88, 110},
    {"TransparentOrange", 57, 255, 102, 0, 110},
    {"DitherOfBlackWithBlack", 256, 51, 51, 51, 255},
    {"DitherOfRedWithWhite", 0x14F, 229, 127, 127, 255},
    // These lie in the dither range but name palette colours of their own.
    {"PaletteWinsOverDither334", 334, 240, 176, 51, 255},
    {"PaletteWinsOverDither494", 494, 204, 204, 204, 255},
    {"Opaque24Bit", 0x2FF8000, 255, 128, 0, 255},
    {"Transparent24Bit", 0x3FF0000, 255, 0, 0, 110},
    {"DitherOf12BitColours", 0x4F000F0, 127, 127, 0, 255},
    {"High12BitTransparent", 0x5ABC123, 170, 187, 204, 110},
    {"Low12BitTransparent", 0x6ABC123, 17, 34, 51, 110},
    {"High12BitInvisible", 0x7ABC123, 170, 187, 204, 0},
};

INSTANTIATE_TEST_SUITE_P(Numbers, ColorComponentsTest, ::testing::ValuesIn(kComponentsCases), RowName());

TEST(TransparentColorTest, AcceptsExactlyTheTransparentRanges) {
  const struct {
    uint32_t number;
    bool transparent;
  } rows[] = {
      {31, false},        {32, true},        {47, true},         {48, false},        {56, false},
      {57, true},         {58, false},       {0x2FFFFFF, false}, {0x3000000, true},  {0x3FFFFFF, true},
      {0x4FFFFFF, false}, {0x5000000, true}, {0x7FFFFFF, true},  {0x8000000, false}, {0xFFFFFFFF, false},
  };
  for (const auto& row : rows) {
    // The rows share one assertion, so the trace tells which number failed.
    SCOPED_TRACE(row.number);
    EXPECT_EQ(row.transparent, isTransparentColor(row.number));
  }
}

// Without black edges the table decides; with them it is bypassed, so 4 gives 0 instead of 12.
TEST(EdgeColorTest, MapsThroughTheEdgeTableOrToBlack) {
  const struct {
    uint32_t number;
    bool blackEdges;
    uint32_t edge;
  } rows[] = {
      {4, false, 12}, {16, false, 16}, {24, false, 0},        {100, false, 0},
      {0, false, 8},  {6, false, 0},   {57, false, 40},       {38, false, 32},
      {4, true, 0},   {16, true, 0},   {40, true, 0x3333333}, {0x5000000, true, 0x3333333},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.number << (row.blackEdges ? " black" : ""));
    EXPECT_EQ(row.edge, edgeColorOfNumber(row.number, row.blackEdges));
  }
}

TEST(PackRGBATest, PlacesEachComponentInItsByteAndKeepsOnlyTheLowBits) {
  EXPECT_EQ(0x11223344u, packRGBA(0x11, 0x22, 0x33, 0x44));
  EXPECT_EQ(0xFF8000FFu, packRGBA(255, 128, 0, 255));
  // Bits above the low eight must not spill into the neighbouring component: 0x101 packs as 0x01.
  EXPECT_EQ(0x01020304u, packRGBA(0x101, 0x202, 0x303, 0x404));
  EXPECT_EQ(0xFF0000FFu, packRGBA(-1, 0, 0, 255));
}

}  // namespace
