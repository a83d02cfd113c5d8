// rgb256.h: mapping a 24-bit colour to the nearest entry of the 256-colour palette (the 6x6x6
// colour cube at 16-231 and the grey ramp at 232-255), for colour codes from scripts and servers.
// Which colours a terminal shows is the display layer's. No shared state: any thread may call it.
#ifndef ZELK_RGB256_H
#define ZELK_RGB256_H

#include <array>
#include <cstdint>

// The cube level 0-5 of one channel value 0-255 (0-47, 48-113, 114-154, 155-194, 195-234,
// 235-255).
extern const std::array<uint32_t, 256> rgb_256_to_6;

// The palette index of the grey nearest to a grey value 0-255, among black (16), the ramp
// 232-255 (8, 18 ... 238), the cube's greys 59, 102, 145, 188 and white (231); a tie goes to the
// darker.
extern const std::array<uint32_t, 256> rgb_256_to_grayscale;

// The palette index of the colour: a grey (rgb_256_to_grayscale of the channels' mean) when the
// three channels fall on the same cube level, else the cube entry 16 + 36r + 6g + b.
int rgb_to_256(uint8_t r, uint8_t g, uint8_t b);

#endif
