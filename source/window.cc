// Windows and the window list.
#include "window.h"

#include "panic.h"
#include "vars.h"

// No window exists yet: creation fails and every lookup misses.
int new_window(int) {
  return -1;
}
void delete_all_windows() {}

int get_window_refnum(int) {
  return 0;
}
int get_window_user_refnum(int) {
  return 0;
}
int window_is_valid(int) {
  return 0;
}
int get_window_server(int) {
  return -2;
}
int set_window_server(int, int) {
  return -1;
}
int get_server_current_window(int) {
  return -1;
}
int lookup_window(const char *) {
  return -1;
}
const char *get_window_echannel(int) {
  return nullptr;
}
const char *get_window_target(int) {
  return nullptr;
}
void make_window_current_by_refnum(int) {}

bool traverse_all_windows2(int *cursor) {
  if (!cursor) panic(1, "traverse_all_windows2: refnum_ is NULL!");
  *cursor = 0;
  return false;
}
int get_window_indent(int) {
  return get_int_var(INDENT_VAR);
}
int set_window_indent(int, int) {
  return -1;
}

void window_check_servers() {}
void window_check_channels() {}
void update_all_windows() {}
void update_all_status() {}
