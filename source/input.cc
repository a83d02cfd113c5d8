// The input line.
#include "input.h"

// No input line exists yet.
void update_input(int, int) {}
void cursor_to_input() {}
void init_input() {}
