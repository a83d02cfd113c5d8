// iconvctl.h: $iconvctl(), the scripts' manager of the prepared character-set conversions that
// the ICONV transform uses by index (`iconv_list` of iconv_transform.h, which only reads them).
// Entries never move: an index stays valid until that entry is removed, and the first empty slot
// is reused by the next ADD.
//
// Engine thread only.
#ifndef ZELK_ICONVCTL_H
#define ZELK_ICONVCTL_H

// $iconvctl(ADD FROM/TO): the index of the new entry, "" when the conversions cannot be opened.
// $iconvctl(LIST): the used indices. $iconvctl(SIZE): the number of slots. $iconvctl(GET n): the
// entry's spec, "0" for an empty slot. $iconvctl(REMOVE n): 1 when the entry was removed (or an
// empty last slot was cut off), "0" for another empty slot. Operations are matched by prefix in
// the order ADD, LIST, SIZE, GET, REMOVE; all but ADD give "" while the list has no slots, and an
// index outside the list gives "".
char *function_iconvctl(char *input);

// Closes and frees every entry and the list (the exit routine, tests).
void iconvctl_clear();

#endif
