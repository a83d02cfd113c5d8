// array.h: a generic growable array of pointer slots (ara). Slots are indexed from 0; a null slot
// is empty. The array grows (zero-filling the new slots) and never shrinks.
//
// The array never looks at or frees what its slots point to. It owns `list`, a block of the client
// allocator that its owner releases with new_free when it discards the array.
//
// Operations take a signed slot index; an index below 0, at or beyond `size`, or a null array is
// invalid. Error-code out-parameters get -1 for invalid, 0 when nothing was done, 1 when done.
//
// Engine thread only.
#ifndef ZELK_ARRAY_H
#define ZELK_ARRAY_H

#include <cstdint>

// A pointer to data, or to a function cast to void * (which POSIX allows).
typedef void *AraItem;

struct ara {
  AraItem *list;  // size slots (client allocator)
  uint32_t size;
  int32_t type;  // kind 1 or 2; the counting and finding calls see nothing in any other kind
};

// Sets the kind and maximum_location + 1 empty slots. Requires: a holds no list yet.
void init_ara(ara *a, int type, int maximum_location);

// Stores data into an empty slot (1) and leaves an occupied one alone (0); a location past the end
// grows the array to location + 10 slots first. Returns the code also written to *errorcode.
int ara_set_item(ara *a, int location, AraItem data, int *errorcode);

// The slot's item; null when the slot is empty (code 0) or invalid (-1).
AraItem ara_get_item(ara *a, int location, int *errorcode);

// Replaces the slot's item and returns the old one (null when it was empty); null and -1 when
// invalid.
AraItem ara_update_item(ara *a, int location, AraItem data, int *errcode);

// Empties the slot and returns its item (1); null with 0 for an empty slot, -1 when invalid.
AraItem ara_remove_item(ara *a, int location, int *errcode);

// Moves *location (-1 starts before slot 0) to the next occupied slot and returns 1; 0 when none
// is left; -1 for a null array, one without slots, or *location below -1.
int traverse_all_ara_items(ara *a, int *location);

// The highest occupied index; -1 when none.
int ara_max(ara *a);
// The number of occupied slots; -1 for a null array.
int ara_number(ara *a);
// The lowest index whose slot holds item (the same pointer); -1 when none.
int ara_find_item(ara *a, AraItem item);

// Moves the items from location up one slot (growing by 10 when the last slot is occupied) and
// stores new_item at location. Returns 1, or -1 when invalid.
int ara_insert_item(ara *a, int location, AraItem new_item);
// ara_insert_item at 0; an array without slots first gets 10.
int ara_unshift(ara *a, AraItem new_item);
// ara_insert_item at the index of existing_item, or the one after it; -1 when it is not found.
int ara_insert_before_item(ara *a, AraItem existing_item, AraItem new_item);
int ara_insert_after_item(ara *a, AraItem existing_item, AraItem new_item);
// Stores new_item in the slot after the highest occupied one (slot 0 of an empty array, which gets
// at least 10 slots). Returns the code of ara_set_item (1 when stored; -1 for a null array).
int ara_push(ara *a, AraItem new_item);

// The item of slot 0, of the highest occupied slot, or of location; none is removed. Null when
// there is none.
AraItem ara_shift(ara *a);
AraItem ara_pop(ara *a);
AraItem ara_pop_item(ara *a, int location);

// Does nothing: -1 for a null array, else 1.
int ara_collapse(ara *a);

#endif
