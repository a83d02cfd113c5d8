// func_xform.h: the text conversions offered to scripts: $xform() runs a text through a chain of
// the registered string transforms (transform.h: encodings, digests, ciphers, character sets), and
// $cp437test() shows the code page 437 table (cp437.h). Handlers follow the function convention
// of functions.h.
//
// Engine thread only.
#ifndef ZELK_FUNC_XFORM_H
#define ZELK_FUNC_XFORM_H

// $xform("names" [key ...] text): text through each named transform in order ("+NAME" or NAME
// encodes, "-NAME" decodes; unknown names skipped, at most 16 used), each transform that takes a
// key taking the next word (double quotes honoured) as its key. Each step's output buffer is sized
// from its input by the transform's size factor and overhead. The result ends at its first NUL
// byte. "" for an empty input, a missing key or a transform that fails.
char *function_xform(char *input);

// $cp437test(): the bytes 1 to 255 converted from code page 437 to UTF-8, shown in the current
// window and returned; "" when the conversion gives nothing.
char *function_cp437test(char *input);

#endif
