// iconv_transform.h: the ICONV transform, character-set conversion through the C runtime's iconv,
// either by a prepared conversion of `iconv_list` or by a from/to spec opened for one call.
//
// Filling and emptying `iconv_list` is the script function's that manages conversions; this
// module only reads it and opens conversions for it (my_iconv_open). Engine thread only.
#ifndef ZELK_ICONV_TRANSFORM_H
#define ZELK_ICONV_TRANSFORM_H

#include <iconv.h>

#include "transform.h"

// One prepared conversion.
struct Iconv_stuff {
  char *stuff;      // the from/to spec it was made from
  iconv_t forward;  // source to target; (iconv_t)-1 when not opened
  iconv_t reverse;  // target to source; (iconv_t)-1 when not opened
};

// The prepared conversions: iconv_list_size slots, each null or an entry (owned by the manager).
extern Iconv_stuff **iconv_list;
extern int iconv_list_size;

// Opens the conversions of spec "FROM/TO" (either name may carry its own "//SUFFIX"; the target's
// suffix is kept on the forward conversion, the source's on the reverse one) into *forward and
// *reverse, each only when its pointer is not null. Returns 0, or 1 (nothing left open) when the
// spec has no '/' or a conversion cannot be opened (said under XDEBUG UNICODE).
int my_iconv_open(iconv_t *forward, iconv_t *reverse, const char *spec);

// The ICONV coder (both directions). meta "+N" or "-N" uses the forward or reverse conversion of
// iconv_list entry N; any other meta is a from/to spec opened for this call. Bytes that cannot be
// converted are skipped. Returns the bytes written (no NUL added); 0 when nothing could be
// converted or the conversion does not exist; -1 for a null orig, dest or a dest_len of 0.
ssize_t iconv_recoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                      char *dest, size_t dest_len);

#endif
