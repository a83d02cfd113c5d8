// ctlfuncs.h: the built-in functions that hand their text to a module's control function
// ($timerctl(), $levelctl()...), and the queries of the SET variables ($getset(), $getsets()).
// What each control function does is its module's (timer.h, levels.h...); only the forwarding is
// here. Handlers follow the function convention of functions.h.
//
// Engine thread only.
#ifndef ZELK_CTLFUNCS_H
#define ZELK_CTLFUNCS_H

// $levelctl(...) and $timerctl(...): the control function's result, "" for anything it does not
// understand.
char *function_levelctl(char *input);
char *function_timerctl(char *input);

// $getset(name): the SET variable's value as text (booleans "ON"/"OFF"); "" when no SET variable
// has that name.
char *function_getset(char *input);

// $getsets(patterns): the names of the SET variables matching any wildcard pattern ("*" when
// none is given), in table order, blank-separated; "" when none matches.
char *function_getsets(char *input);

#endif
