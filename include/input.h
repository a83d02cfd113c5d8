// input.h: the input line of each screen.
//
// So far only the entry points that start-up, the main loop and the exit routine call exist.
// Engine thread only.
#ifndef ZELK_INPUT_H
#define ZELK_INPUT_H

// Redraws input lines: which_screen -1 means every screen; kind 0 recompute only, 1 whole line, 2
// from the cursor, 3 cursor only.
void update_input(int which_screen, int kind);
// Puts the cursor back on the input line and asks the front end to repaint.
void cursor_to_input();
// Empties the current screen's input line.
void init_input();

#endif
