// func_getopt.h: $getopt(), which parses command-line style switches for scripts, one switch per
// call, in the manner of the C library's getopt. The parse of one argument text lasts across
// calls: one parse at a time for the whole client, continued by a call with the same input and
// abandoned by a call with any other. Handler convention of functions.h.
//
// Engine thread only.
#ifndef ZELK_FUNC_GETOPT_H
#define ZELK_FUNC_GETOPT_H

// $getopt(varopt vararg switches arguments): switches is a getopt string ("ab:c::": one colon
// after a letter for a required argument, two for an optional one), one word in mode 1. Each call
// hands out the next switch found in arguments: it returns the letter and sets varopt to it, and
// sets vararg to the switch's argument or removes vararg. A letter not in switches returns "!",
// a missing required argument "-" (varopt still the letter). After the last switch: "", varopt
// removed and vararg set to the other arguments, each followed by a blank. "" when one of the
// first three arguments is missing.
char *function_getopt(char *input);

#endif
