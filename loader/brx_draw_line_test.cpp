/*
 * Checks the BFC state a drawing line carries: the defaults from its constructor, then what a
 * stamp stores and a copy takes over.
 */
#include "loader/brx_draw_line.h"

#include <gtest/gtest.h>

#include "loader/brx_line_testing.h"

namespace {

TEST(BRXDrawLineTest, EveryDrawingLineStartsUncertifiedCounterClockwise) {
  // The first text stops after the colour: the defaults must hold even without a matrix or file
  // name.
  for (const char* text : {"1 16", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat"}) {
    SCOPED_TRACE(text);
    LineTestBench bench;
    BRXLine* line = bench.make(text);
    // Must come before the static_cast, which does not itself check the line's type.
    ASSERT_TRUE(line->isDrawingLine());
    const BRXDrawLine* draw = static_cast<BRXDrawLine*>(line);
    EXPECT_EQ(0, draw->getBFCCertify());
    EXPECT_FALSE(draw->getBFCClip());
    EXPECT_TRUE(draw->getBFCWindingCCW());
    EXPECT_FALSE(draw->getBFCInvert());
  }
}

// The certification is kept in two bits, so 6 (binary 110) reads back as 2, and -1, with all bits
// set, as 3.
TEST(BRXDrawLineTest, StampKeepsTheLowTwoBitsOfTheCertificationAndTheFlags) {
  const struct {
    int certification;
    bool clip, windingCCW, invert;
    int storedCertification;
  } rows[] = {
      {2, true, false, true, 2},   {1, false, true, false, 1},  {0, true, true, true, 0},
      {6, false, false, false, 2}, {-1, true, false, false, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.certification);
    LineTestBench bench;
    BRXDrawLine* line = static_cast<BRXDrawLine*>(bench.make("1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat"));
    line->stampBFCState(row.certification, row.clip, row.windingCCW, row.invert);
    // Copied after the stamp, so the expectations below also cover the copy constructor.
    BRXDrawLine* copy = bench.keep(static_cast<BRXDrawLine*>(line->copy()));
    for (const BRXDrawLine* stamped :
         {static_cast<const BRXDrawLine*>(line), static_cast<const BRXDrawLine*>(copy)}) {
      EXPECT_EQ(row.storedCertification, stamped->getBFCCertify());
      EXPECT_EQ(row.clip, stamped->getBFCClip());
      EXPECT_EQ(row.windingCCW, stamped->getBFCWindingCCW());
      EXPECT_EQ(row.invert, stamped->getBFCInvert());
    }
  }
}

}  // namespace
