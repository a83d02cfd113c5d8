// combining.h: the table of zero-width code points that the column-width function searches. The
// table is generated (scripts/gen-combining-table) and frozen at Unicode 5.0.0, so widths do not
// change when the system's Unicode data does; only utf8.cc reads it.
//
// Constant data: any thread may read it.
#ifndef ZELK_COMBINING_H
#define ZELK_COMBINING_H

#include <cstdint>

// One run of code points, both ends inclusive.
struct interval {
  int32_t first;
  int32_t last;
};

inline constexpr int kCombiningCount = 142;

// Sorted by first, non-overlapping; from {0x0300, 0x036F} to {0xE0100, 0xE01EF}.
extern const interval combining[kCombiningCount];

#endif
