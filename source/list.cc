// Name-ordered singly linked lists. Every walk goes through a pointer to the link being examined,
// so that the head needs no special case.
#include "list.h"

#include "alloc.h"
#include "compare.h"
#include "dstring.h"

void add_item_to_list(list_stru **list, list_stru *item) {
  list_stru **link = list;
  while (*link && my_stricmp((*link)->name, item->name) <= 0) link = &(*link)->next;
  item->next = *link;
  *link = item;
}

void add_to_list(list_stru **list, const char *name, void *data) {
  list_stru *item = static_cast<list_stru *>(new_malloc(sizeof(list_stru)));
  item->next = nullptr;
  item->name = nullptr;
  malloc_strcpy(&item->name, name);
  item->d = data;
  add_item_to_list(list, item);
}

list_stru *find_in_list(list_stru *list, const char *name) {
  for (; list; list = list->next)
    if (my_stricmp(list->name, name) == 0) return list;
  return nullptr;
}

list_stru *remove_from_list(list_stru **list, const char *name) {
  for (list_stru **link = list; *link; link = &(*link)->next) {
    if (my_stricmp((*link)->name, name) == 0) {
      list_stru *found = *link;
      *link = found->next;
      return found;
    }
  }
  return nullptr;
}

list_stru *remove_item_from_list(list_stru **list, list_stru *item) {
  for (list_stru **link = list; *link; link = &(*link)->next) {
    if (*link == item) {
      *link = item->next;
      return item;
    }
  }
  return nullptr;
}
