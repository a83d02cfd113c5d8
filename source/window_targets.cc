// Window targets: queries and channels of a window.
#include "window_targets.h"

#include "alloc.h"
#include "list.h"
#include "output.h"
#include "window.h"

void destroy_window_waiting_channels(int refnum) {
  WindowStru *win = get_window_by_refnum_direct(refnum);
  if (!win) return;
  while (list_stru *entry = win->waiting_chans) {
    win->waiting_chans = entry->next;
    new_free(&entry->name);
    new_free(&entry->d);
    new_free(&entry);
  }
}

const char *get_window_equery(int refnum) {
  WindowStru *win = get_window_by_refnum_direct(refnum);
  if (!win || !win->query_counter) return nullptr;
  for (const list_stru *entry = win->nicks; entry; entry = entry->next)
    if (entry->d && *static_cast<const int *>(entry->d) == win->query_counter) return entry->name;
  return nullptr;
}

void destroy_waiting_channels(int server) {
  int cursor = 0;
  while (traverse_all_windows(&cursor))
    if (get_window_by_refnum_direct(cursor)->server == server)
      destroy_window_waiting_channels(cursor);
}

// The query lists are not kept yet: say so rather than pretend the query was made.
int windowcmd_query(int refnum, char **) {
  yell("WINDOW QUERY is not available yet");
  return refnum;
}
