// Screens.
#include "screen.h"

#include <cstdio>

int main_screen = -1;
volatile int need_redraw = 0;
int display_line_mangler = 0;

// No window exists yet, which is the one case that writes the line to standard output.
void add_to_screen(const char *text) {
  fputs(text, stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

// No screen can be made yet, so typed input and prompts go nowhere.
int create_new_screen() {
  return -1;
}
void translate_user_input(unsigned char) {}
void add_wait_prompt(const char *, void (*)(char *, const char *), const char *, int, int) {}
