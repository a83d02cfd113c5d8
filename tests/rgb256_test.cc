// 24-bit colours to the 256-colour palette.
#include "rgb256.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion of whole colours first, then the two tables indexed by a value from 0 to
// 255: rgb_256_to_6 for colour cube levels and rgb_256_to_grayscale for greys.
TEST(Rgb256, Examples) {
  struct Case {
    int r, g, b, index;
  } cases[] = {
      {255, 0, 0, 196},     {128, 128, 128, 244}, {95, 95, 95, 59}, {0, 0, 0, 16},
      {255, 255, 255, 231}, {0, 0, 255, 21},      {0, 255, 0, 46},  {114, 48, 0, 94},
      {113, 47, 0, 52},     {10, 20, 30, 233},
  };
  for (const Case &c : cases)
    EXPECT_EQ(rgb_to_256(c.r, c.g, c.b), c.index) << c.r << "," << c.g << "," << c.b;
}

TEST(Rgb256, LevelBoundaries) {
  // Pairs sit on both sides of each step: 47 is still level 0, 48 is level 1.
  struct Case {
    int value;
    uint32_t level;
  } cases[] = {{0, 0},   {47, 0},  {48, 1},  {113, 1}, {114, 2}, {154, 2},
               {155, 3}, {194, 3}, {195, 4}, {234, 4}, {235, 5}, {255, 5}};
  for (const Case &c : cases) EXPECT_EQ(rgb_256_to_6[c.value], c.level) << c.value;
}

TEST(Rgb256, GreyRows) {
  // Greys can land in the cube too: 92 to 96 give 59, which is 16 + 36 + 6 + 1.
  struct Range {
    int from, to;
    uint32_t index;
  } ranges[] = {{0, 4, 16},     {5, 13, 232},    {88, 91, 240},  {92, 96, 59},
                {97, 103, 241}, {234, 246, 255}, {247, 255, 231}};
  for (const Range &r : ranges)
    for (int v = r.from; v <= r.to; v++) EXPECT_EQ(rgb_256_to_grayscale[v], r.index) << v;
}

}  // namespace
