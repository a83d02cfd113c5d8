// Channels.
#include "channels.h"

// No channel is ever joined yet.
void remove_channel(const char *, int) {}
void reassign_window_channels(int) {}
int get_channel_window(const char *, int) {
  return -1;
}
const char *get_channel_mode(const char *, int) {
  return "";
}
int is_channel_private(const char *, int) {
  return 0;
}
int get_channel_oper(const char *, int) {
  return 0;
}
int get_channel_halfop(const char *, int) {
  return 0;
}
int get_channel_voice(const char *, int) {
  return 0;
}
const char *check_channel_type(const char *name) {
  return name;
}
