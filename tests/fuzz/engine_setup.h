// engine_setup.h: what every fuzz target shares: the engine set up once as far as the code under
// test needs it, with no commands (a fuzzed "{...}" block must not run QUIT or EXEC), no screen,
// no server and the client's output thrown away.
#ifndef ZELK_TESTS_FUZZ_ENGINE_SETUP_H
#define ZELK_TESTS_FUZZ_ENGINE_SETUP_H

#include <cstddef>
#include <cstdint>
#include <string>

// Sets the engine up on the first call; later calls do nothing.
void fuzz_engine_init();

// Forgets the global and local variables an input assigned, so that no input inherits another's
// values.
void fuzz_engine_reset();

// The input as a string, cut at its first NUL byte (the engine's texts are C strings).
std::string fuzz_text(const uint8_t *data, size_t size);

#endif
