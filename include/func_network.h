// func_network.h: the built-in functions that convert between host names, numeric IPv4
// addresses and 32-bit address numbers, and $ssl(). Handlers follow the function convention of
// functions.h; a failure (reported by the address functions) gives "".
//
// Engine thread only.
#ifndef ZELK_FUNC_NETWORK_H
#define ZELK_FUNC_NETWORK_H

// $iptolong(1.2.3.4): 16909060 (numeric addresses only). $longtoip(16909060): 1.2.3.4.
char *function_iptolong(char *input);
char *function_longtoip(char *input);
// $nametoip(host): its IPv4 address. $iptoname(address): its host name (either family).
char *function_nametoip(char *input);
char *function_iptoname(char *input);
// $ssl(): 1, TLS is always built in.
char *function_ssl(char *input);

#endif
