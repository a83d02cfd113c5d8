// panic.h: the fatal internal error. panic() writes a fixed notice to standard error, dumps the
// script call stack and unwinds to the recovery point of the main loop, abandoning the command in
// progress. It unwinds by throwing a private type that only panic_recovery_point() catches; code that
// must undo something on the way out uses RAII.
//
// Engine thread only: the recovery point must be on the thread that panics.
#ifndef ZELK_PANIC_H
#define ZELK_PANIC_H

#include <functional>

// Never returns. `quitmsg` is accepted and not used.
[[noreturn]] void panic(int quitmsg, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Runs `body`; a panic raised inside it returns here. Returns false when a panic ended the body.
// The engine's start-up sets the one recovery point around the main loop with this.
bool panic_recovery_point(const std::function<void()> &body);

#endif
