// list.h: small named collections kept as singly linked lists in name order (key bindings, window
// targets, the ignore list, cipher keys, log files). Names are ordered and matched with
// my_stricmp; elements with equal names stay in the order they were added.
//
// The list only links elements: who made an element owns its record, name and data, and frees
// them after unlinking it.
//
// Engine thread only.
#ifndef ZELK_LIST_H
#define ZELK_LIST_H

struct list_stru {
  list_stru *next;  // null at the end
  char *name;
  void *d;  // the owner's; never looked at
};

// Links item in front of the first element whose name sorts after item's name (after any with an
// equal name). Requires: item not in a list.
void add_item_to_list(list_stru **list, list_stru *item);

// Links a new element with a copy of name and data. The record and the name copy are blocks of
// the client allocator that the caller frees with new_free once it has unlinked the element.
void add_to_list(list_stru **list, const char *name, void *data);

// The first element whose name equals name; null when none (borrowed: still linked).
list_stru *find_in_list(list_stru *list, const char *name);

// Unlinks the first element whose name equals name and returns it (now the caller's); null when
// none.
list_stru *remove_from_list(list_stru **list, const char *name);

// Unlinks exactly item and returns it; null, and nothing changed, when it is not in this list.
list_stru *remove_item_from_list(list_stru **list, list_stru *item);

#endif
