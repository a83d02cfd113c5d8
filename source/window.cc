// Windows and the window list.
#include "window.h"

// No window exists yet: creation fails and every lookup misses.
int new_window(int) {
  return -1;
}
void delete_all_windows() {}

int get_window_refnum(int) {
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
void make_window_current_by_refnum(int) {}

void window_check_servers() {}
void window_check_channels() {}
void update_all_windows() {}
void update_all_status() {}
