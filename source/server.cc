#include "server.h"

// No server list exists yet, so every refnum is a bad one.
int get_server_stricmp_table(int /*server*/) {
  return -1;
}

int from_server = -2;
int primary_server = -2;
int parsing_server_index = -2;

int is_server_valid(int) {
  return 0;
}
int is_server_registered(int) {
  return 0;
}
int str_to_servref(const char *) {
  return -2;
}

// With no server list, every server is missing, and a line for a missing server is dropped.
void send_to_server(const char *, ...) {}
void send_to_server_with_payload(const char *, const char *, ...) {}

// Until the server list exists, descriptions are dropped and nothing connects.
void add_servers(const char *, const char *) {}
void read_default_server_file() {}
int server_list_size() {
  return 0;
}
void display_server_list() {}
void close_all_servers(const char *) {}
void destroy_server_list() {}
