// The 256-colour palette.
#include "rgb256.h"

namespace {

constexpr std::array<uint32_t, 256> make_levels() {
  // The first channel value of each level above 0.
  constexpr int kLevelStarts[5] = {48, 114, 155, 195, 235};
  std::array<uint32_t, 256> levels{};
  for (int value = 0; value < 256; value++) {
    // Counts the starts at or below the value: 120 passes 48 and 114 but not 155, so it is level
    // 2.
    uint32_t level = 0;
    while (level < 5 && value >= kLevelStarts[level]) level++;
    levels[value] = level;
  }
  return levels;
}

constexpr int distance(int a, int b) {
  return a > b ? a - b : b - a;
}

constexpr std::array<uint32_t, 256> make_greys() {
  struct Grey {
    int index;
    int value;
  };
  std::array<Grey, 30> greys{};
  greys[0] = {16, 0};
  for (int k = 0; k < 24; k++) greys[1 + k] = {232 + k, 8 + 10 * k};
  // These four and 231 are the colour cube's own greys, at 16 + 43 * level; 59 is level 1.
  greys[25] = {59, 95};
  greys[26] = {102, 135};
  greys[27] = {145, 175};
  greys[28] = {188, 215};
  greys[29] = {231, 255};
  std::array<uint32_t, 256> nearest{};
  for (int value = 0; value < 256; value++) {
    Grey best = greys[0];
    for (Grey grey : greys) {
      int d = distance(grey.value, value), best_d = distance(best.value, value);
      // A tie goes to the darker grey: 13 is 5 away from both 8 and 18 and takes 8, index 232.
      if (d < best_d || (d == best_d && grey.value < best.value)) best = grey;
    }
    nearest[value] = static_cast<uint32_t>(best.index);
  }
  return nearest;
}

}  // namespace

const std::array<uint32_t, 256> rgb_256_to_6 = make_levels();
const std::array<uint32_t, 256> rgb_256_to_grayscale = make_greys();

// Channels on one level go by their average to the finer grey table: (100, 110, 90) averages 100,
// nearest to 98, index 241. Others go to the cube: (255, 128, 0) has levels 5, 2, 0 and gives 16 +
// 180 + 12 = 208.
int rgb_to_256(uint8_t r, uint8_t g, uint8_t b) {
  uint32_t lr = rgb_256_to_6[r], lg = rgb_256_to_6[g], lb = rgb_256_to_6[b];
  if (lr == lg && lg == lb) return static_cast<int>(rgb_256_to_grayscale[(r + g + b) / 3]);
  return static_cast<int>(16 + 36 * lr + 6 * lg + lb);
}
