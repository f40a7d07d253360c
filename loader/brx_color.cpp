/*
 * Turns colour numbers into components and edge numbers, and packs components into one 32-bit
 * word. colorComponentsOfNumber tries the fixed palette, then the dither range, then the
 * direct-colour ranges, and falls back to orange; its starting alpha comes from
 * isTransparentColor, so the two must agree on which ranges are see-through. Nothing here keeps
 * state: the tables are constant, and results leave through pointers or return values.
 */
#include "loader/brx_color.h"

namespace {

// One palette entry, with components from 0 to 255; alpha is absent because it follows from the
// number.
struct FixedColor {
  uint32_t number;
  int32_t red, green, blue;
};

// The solid and transparent palette, plus four dither-range numbers that name colours of their own.
const FixedColor kFixedColors[] = {
    {0, 51, 51, 51},     {1, 0, 51, 178},      {2, 0, 127, 51},      {3, 0, 181, 166},
    {4, 204, 0, 0},      {5, 255, 51, 153},    {6, 102, 51, 0},      {7, 153, 153, 153},
    {8, 102, 102, 88},   {9, 0, 128, 255},     {10, 51, 255, 102},   {11, 171, 253, 249},
    {12, 255, 0, 0},     {13, 255, 176, 204},  {14, 255, 229, 0},    {15, 255, 255, 255},
    {17, 102, 240, 153}, {18, 255, 255, 128},  {19, 204, 170, 102},  {20, 224, 204, 240},
    {21, 224, 255, 176}, {22, 153, 51, 153},   {23, 76, 0, 204},     {25, 255, 102, 0},
    {26, 255, 51, 153},  {27, 173, 221, 80},   {28, 204, 170, 102},  {32, 102, 102, 102},
    {33, 0, 0, 153},     {34, 0, 80, 24},      {35, 0, 181, 166},    {36, 204, 0, 0},
    {37, 255, 51, 153},  {38, 102, 51, 0},     {39, 153, 153, 153},  {40, 102, 102, 88},
    {41, 153, 192, 240}, {42, 204, 255, 0},    {43, 171, 253, 249},  {44, 255, 0, 0},
    {45, 255, 176, 204}, {46, 240, 196, 0},    {47, 255, 255, 255},  {57, 255, 102, 0},
    {334, 240, 176, 51}, {382, 204, 170, 102}, {383, 204, 204, 204}, {494, 204, 204, 204},
};

struct EdgeColor {
  uint32_t number;
  uint32_t edge;
};

const EdgeColor kEdgeColors[] = {
    {0, 8},   {1, 9},   {2, 10},  {3, 11},  {4, 12},  {5, 13},  {6, 0},   {7, 8},   {8, 0},
    {9, 1},   {10, 2},  {11, 3},  {12, 4},  {13, 5},  {14, 8},  {15, 8},  {16, 16}, {32, 40},
    {33, 41}, {34, 42}, {35, 43}, {36, 44}, {37, 45}, {38, 32}, {39, 40}, {40, 32}, {41, 33},
    {42, 34}, {43, 35}, {44, 36}, {45, 37}, {46, 40}, {47, 40}, {57, 40},
};

// Points into the constant table, or is null for an unlisted number, which sends the caller on to
// the ranges.
const FixedColor* findFixedColor(uint32_t number) {
  for (const FixedColor& entry : kFixedColors) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

// A 12-bit colour holds four bits per component, red highest; four bits v stand for v * 17.
void componentsOf12Bit(uint32_t bits, int32_t* red, int32_t* green, int32_t* blue) {
  *red = static_cast<int32_t>((bits >> 8) & 0xF) * 17;
  *green = static_cast<int32_t>((bits >> 4) & 0xF) * 17;
  *blue = static_cast<int32_t>(bits & 0xF) * 17;
}

bool inRange(uint32_t number, uint32_t first, uint32_t last) { return number >= first && number <= last; }

// 0x4000000 to 0x7FFFFFF carry a high colour in bits 12 to 23 and a low one in bits 0 to 11: the
// 4 range dithers them, 6 shows the low one, 5 and 7 the high one (7 fully transparent).
void componentsOfTwo12BitColors(uint32_t number, int32_t* red, int32_t* green, int32_t* blue,
                                int32_t* alpha) {
  int32_t highRed, highGreen, highBlue, lowRed, lowGreen, lowBlue;
  // The shift moves the high colour into the low 12 bits; the range digit above it is masked away.
  // For 0x5ABC123 the digits A, B, C give 170, 187, 204.
  componentsOf12Bit(number >> 12, &highRed, &highGreen, &highBlue);
  componentsOf12Bit(number, &lowRed, &lowGreen, &lowBlue);
  const uint32_t range = number >> 24;
  if (range == 4) {
    *red = (highRed + lowRed) / 2;
    *green = (highGreen + lowGreen) / 2;
    *blue = (highBlue + lowBlue) / 2;
  } else if (range == 6) {
    *red = lowRed;
    *green = lowGreen;
    *blue = lowBlue;
  } else {
    *red = highRed;
    *green = highGreen;
    *blue = highBlue;
    // Replaces the 110 that the caller set for the whole transparent range.
    if (range == 7) *alpha = 0;
  }
}

}  // namespace

bool isTransparentColor(uint32_t number) {
  return inRange(number, 32, 47) || number == 57 || inRange(number, 0x3000000, 0x3FFFFFF) ||
         inRange(number, 0x5000000, 0x7FFFFFF);
}

void colorComponentsOfNumber(uint32_t number, int32_t* red, int32_t* green, int32_t* blue, int32_t* alpha) {
  *alpha = isTransparentColor(number) ? 110 : 255;
  // Must come before the dither test: 334 and 494 lie within 256 to 511 but have entries of their
  // own.
  if (const FixedColor* fixed = findFixedColor(number)) {
    *red = fixed->red;
    *green = fixed->green;
    *blue = fixed->blue;
  } else if (inRange(number, 256, 511)) {
    // A dither of two palette colours; alpha ends as the second lookup's, and both are opaque.
    int32_t red1, green1, blue1, red2, green2, blue2;
    // Quotient and remainder both lie between 0 and 15, all in the palette, so the recursion goes
    // one level deep. For 335, 79 splits into 4 and 15, and their reds 204 and 255 average to 229.
    colorComponentsOfNumber((number - 256) / 16, &red1, &green1, &blue1, alpha);
    colorComponentsOfNumber((number - 256) % 16, &red2, &green2, &blue2, alpha);
    *red = (red1 + red2) / 2;
    *green = (green1 + green2) / 2;
    *blue = (blue1 + blue2) / 2;
  } else if (inRange(number, 0x2000000, 0x3FFFFFF)) {
    *red = static_cast<int32_t>((number >> 16) & 0xFF);
    *green = static_cast<int32_t>((number >> 8) & 0xFF);
    *blue = static_cast<int32_t>(number & 0xFF);
  } else if (inRange(number, 0x4000000, 0x7FFFFFF)) {
    componentsOfTwo12BitColors(number, red, green, blue, alpha);
  } else {
    *red = 255;
    *green = 128;
    *blue = 0;
  }
}

uint32_t edgeColorOfNumber(uint32_t number, bool blackEdges) {
  // The transparent result is itself a direct colour: 0x3333333 yields 51, 51, 51 with alpha 110.
  if (blackEdges) return isTransparentColor(number) ? 0x3333333 : 0;
  for (const EdgeColor& entry : kEdgeColors) {
    if (entry.number == number) return entry.edge;
  }
  // Numbers without an entry, such as 24 or 100, end here.
  return 0;
}

// Masking wraps values instead of clamping them: 256 becomes 0 and -1 becomes 255. The casts come
// before the shifts so that a red of 128 or more does not reach the sign bit of an int.
uint32_t packRGBA(int red, int green, int blue, int alpha) {
  return (static_cast<uint32_t>(red & 0xFF) << 24) | (static_cast<uint32_t>(green & 0xFF) << 16) |
         (static_cast<uint32_t>(blue & 0xFF) << 8) | static_cast<uint32_t>(alpha & 0xFF);
}
