// func_string_queries.h: the small queries that the function table keeps with the string
// functions: $twiddle(), $convert(), $curpos() and $sequence_point(). Handlers follow the function
// convention of functions.h.
//
// Engine thread only ($convert() waits for the system resolver).
#ifndef ZELK_FUNC_STRING_QUERIES_H
#define ZELK_FUNC_STRING_QUERIES_H

// $twiddle(path): the path with a leading "~" or "~user" expanded to that home directory; ""
// when the user is unknown or the path does not fit (files.h's expand_twiddle).
char *function_twiddle(char *input);

// $convert(host): the IPv4 address of a host name, or the name of an address, whichever the
// system resolver gives (network.h's one_to_another); "" when neither does.
char *function_convert(char *input);

// $curpos(): the logical cursor of the current window's screen's input line; "-1" without one.
char *function_curpos(char *input);

// $sequence_point(): how many passes the main loop has made.
char *function_sequence_point(char *input);

#endif
