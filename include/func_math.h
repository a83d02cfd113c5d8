// func_math.h: the built-in functions that wrap the C maths library ($cos(), $atan(), $jn()...)
// and the random-number functions ($rand(), $srand(), $randread()). Handlers follow the function
// convention of functions.h.
//
// Arguments are read with atof (a word that is not a number reads as 0). A result is the value
// written with "%.50g"; "DOM" when the library reports a domain error, "RANGE" for a range error,
// "" for any other error and for a missing argument. Random numbers come from the TLS library
// (rng.h) and are never seeded.
//
// Engine thread only.
#ifndef ZELK_FUNC_MATH_H
#define ZELK_FUNC_MATH_H

// One word x: the library function of the same name (ABS is fabs, LOG the natural logarithm).
char *function_abs(char *input);
char *function_acos(char *input);
char *function_acosh(char *input);
char *function_asin(char *input);
char *function_asinh(char *input);
char *function_atanh(char *input);
char *function_ceil(char *input);
char *function_cos(char *input);
char *function_cosh(char *input);
char *function_exp(char *input);
char *function_floor(char *input);
char *function_log(char *input);
char *function_log10(char *input);
char *function_sin(char *input);
char *function_sinh(char *input);
char *function_tan(char *input);
char *function_tanh(char *input);

// $atan(y): atan(y); $atan(y x): atan2(y, x).
char *function_atan(char *input);

// $jn(n x) and $yn(n x): the Bessel functions of the first and second kind of order n (cut to
// 32 bits); "" when x is missing.
char *function_jn(char *input);
char *function_yn(char *input);

// $rand(n): a random number below n (n's low 32 bits, unsigned); with n 0 a random non-zero
// 32-bit number; "" for an empty input.
char *function_rand(char *input);

// $srand(...): "" (there is no seed to set).
char *function_srand(char *input);

// $randread(file): one line of the file chosen at random, without its newline; "" when the file
// cannot be found, is empty or cannot be read.
char *function_randread(char *input);

#endif
