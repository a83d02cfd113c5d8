// indexed_arrays.h: named lists of strings for scripts, apart from variables. Each array holds
// items numbered from 0 in the order they were added, and a sorted index: the item numbers in the
// byte-wise order of the items' text (equal texts by item number). Scripts reach the arrays only
// through the 25 built-in functions below; the ones named I... take or give index positions (the
// place in sorted order) instead of item numbers. Handlers follow the function convention of
// functions.h. Array names are upper-cased, so they match in any case; item texts match with case.
//
// Arguments are plain words (double quotes are not special) read as numbers with my_atol; "the
// text" is the rest of the input. Lists are words joined by single blanks (none next to an empty
// word). An array exists from the SETITEM or USETITEM that makes item 0 until DELARRAY or the
// deletion of its last item; nothing is saved.
//
// Engine thread only.
#ifndef ZELK_INDEXED_ARRAYS_H
#define ZELK_INDEXED_ARRAYS_H

// $setitem(array item text): sets item number item. 0 replaced, 2 appended (item equal to the
// count), 1 the array was created (item 0); -1 no such array and item not 0, or a missing or
// negative argument; -2 item past the end. $usetitem() does the same but leaves the index to be
// sorted when it is next read, so appending costs no reordering.
char *function_setitem(char *input);
char *function_usetitem(char *input);

// $getitem(array item...) and $igetitem(array position...): the list of the texts of the given
// item numbers or index positions; ones out of range are skipped; "" when there is no array.
char *function_getitem(char *input);
char *function_igetitem(char *input);

// $numitems(array): the number of items, 0 when there is no such array. $numarrays(): the
// number of arrays. $getarrays([pattern]): the list of the array names in sorted order, only those
// matching the wildcard pattern when one is given.
char *function_numitems(char *input);
char *function_numarrays(char *input);
char *function_getarrays(char *input);

// $listarray(array [separator]): every item text in item order joined by the separator (one
// word, double quotes allowed; a blank by default); "" when there is no array.
char *function_listarray(char *input);

// $delarray(array): 0 deleted, -1 no such array.
char *function_delarray(char *input);

// $delitem(array item...): deletes the items one after another, each number naming an item as
// numbered after the deletions before it. $delitems(array item...): deletes them all at once, the
// numbers naming the items as numbered before the call (the index is re-sorted on its next read).
// 0 when at least one item was deleted, -2 when none was, -1 when there is no array.
char *function_delitem(char *input);
char *function_delitems(char *input);

// $finditem(array text) and $ifinditem(array text): the item number or index position of an item
// equal to text; -2 when there is none, -1 when there is no array or no text. $ifindfirst(array
// text): the lowest such index position (the equal item with the lowest number).
char *function_finditem(char *input);
char *function_ifinditem(char *input);
char *function_ifindfirst(char *input);

// $finditems(array text) and $ifinditems(array text): the item number or index position of an
// item that begins with text. When there is none, a negative number: the complement (~) of the
// item number at the place text would be sorted in, or of the count of items when that place is
// past the last item ($finditems), or the complement of that place ($ifinditems). -1 when there
// is no array or no text.
char *function_finditems(char *input);
char *function_ifinditems(char *input);

// $matchitem(array pattern): the item number of the item the pattern matches best (the lowest
// number among equal scores); $rmatchitem(array text): of the item that, as a pattern, matches
// text best. -2 when none matches, -1 when there is no array. $gettmatch(array pattern): the text
// of $matchitem()'s item, "-2" or "-1" likewise.
char *function_matchitem(char *input);
char *function_rmatchitem(char *input);
char *function_gettmatch(char *input);

// $getmatches(array pattern) and $getrmatches(array text): the list of the item numbers, in item
// order, of the items that the pattern matches (that match text as patterns); $igetmatches() and
// $igetrmatches(): their index positions in sorted order. "" when none.
char *function_getmatches(char *input);
char *function_getrmatches(char *input);
char *function_igetmatches(char *input);
char *function_igetrmatches(char *input);

// $indextoitem(array position...) and $itemtoindex(array item...): the list of the item numbers
// at the positions, or of the positions of the item numbers, -2 for one out of range; "-1" when
// there is no array, "-2" when no number is given.
char *function_indextoitem(char *input);
char *function_itemtoindex(char *input);

#endif
