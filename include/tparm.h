// tparm.h: terminal parameter strings. A terminal capability string with numeric parameters,
// written in the terminfo parameter language, expanded into the bytes to send to the terminal
// (cursor addressing, scroll regions, colours). Looking capabilities up by name is not done here:
// callers hold the strings they use.
//
// Engine thread only (the result and the static variables are shared state).
#ifndef ZELK_TPARM_H
#define ZELK_TPARM_H

// Expands `string` with the parameters p1 to p9 (those not given are 0). Understood: %% %c %d %o
// %x %X with printf flags, width and precision (%:-5d and the like), %p1..%p9, %Pa..%Pz and
// %ga..%gz (variables of this call), %PA..%PZ and %gA..%gZ (kept between calls), %'c', %{nn},
// %+ %- %* %/ %m (division and remainder by 0 give 0), %& %| %^ %= %> %< %A %O %! %~, %i (adds 1
// to p1 and p2) and %? cond %t then %e else-if... %;. A zero byte from %c is written as 0x80, as
// terminfo does, since the result is a C string.
//
// Returns a static buffer, overwritten by the next call. A malformed string (an unknown or cut
// sequence, a value taken from an empty stack, a %? without its %;, a string operation such as %s
// or %l, which numeric parameters cannot feed) or a result longer than the buffer gives "OOPS".
// Requires: string not null.
const char *my_tparm(const char *string, long p1 = 0, long p2 = 0, long p3 = 0, long p4 = 0,
                     long p5 = 0, long p6 = 0, long p7 = 0, long p8 = 0, long p9 = 0);

#endif
