// size_cap.h: the one bound on the sizes a script or a peer may ask for. A width ($[N]), a repeat
// count, a padding or centring size and the like above it is taken as this bound (a negative one
// as its negative), so that no request makes a line of hundreds of megabytes.
//
// Only the constant; each user applies it where it reads the size.
#ifndef ZELK_SIZE_CAP_H
#define ZELK_SIZE_CAP_H

#include <cstdlib>

// The largest width, count or size honoured: more than any screen or IRC line needs.
inline constexpr long kSizeCap = 65536;

// The longest text one $-expansion may produce: a text that grows past it (each pass of an
// evaluation expanding the last one's value again, say) is abandoned as a runaway.
// Twice the longest function result (function_args.h), so that one fits whole among other text.
inline constexpr size_t kExpansionCap = 32 * kSizeCap;

// value limited to -kSizeCap..kSizeCap.
inline long cap_size(long value) {
  return value > kSizeCap ? kSizeCap : value < -kSizeCap ? -kSizeCap : value;
}

#endif
