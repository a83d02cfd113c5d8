// Screens.
#include "screen.h"

int main_screen = -1;
volatile int need_redraw = 0;

// No screen can be made yet, so typed input and prompts go nowhere.
int create_new_screen() {
  return -1;
}
void translate_user_input(unsigned char) {}
void add_wait_prompt(const char *, void (*)(char *, const char *), const char *, int, int) {}
