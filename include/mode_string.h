// mode_string.h: a channel's or user's mode letters kept as a sorted text: each letter at most
// once, in ascending order of the bytes taken as signed 8-bit values, in a caller's buffer.
//
// Which letters a server's modes take arguments, and parsing MODE lines, are channels.h's.
// Engine thread only (update_mode_str marks the status bars).
#ifndef ZELK_MODE_STRING_H
#define ZELK_MODE_STRING_H

#include <cstddef>

// Inserts mode behind the letters of modes that sort below it (no second copy when it is there
// already), the result copied back cut to len - 1 letters and a NUL. Requires: modes writable,
// not null, len at least 1.
void add_mode_to_str(char *modes, size_t len, char mode);

// Removes every copy of mode, the result copied back with the same bound. Requires: as above.
void remove_mode_from_str(char *modes, size_t len, char mode);

// Makes modes empty; returns it. Requires: modes writable, not null.
char *clear_modes(char *modes);

// Applies a change text such as "+nt-i": letters after '+' (and before any sign) are added,
// letters after '-' removed; then every status bar is marked for redraw. A null modes does
// nothing at all. Requires: changes not null.
void update_mode_str(char *modes, size_t len, const char *changes);

#endif
