// status.h: the status bars of the windows.
//
// So far only the entry points that start-up calls exist.
// Engine thread only.
#ifndef ZELK_STATUS_H
#define ZELK_STATUS_H

struct builtin_variable;

// Holds (0) or releases (non-zero) status-bar updates; returns the previous setting.
int permit_status_update(int flag);

// Rebuilds the status-bar formats; also the change callback of the STATUS_ variables (the cell is
// not used; null is fine).
void build_status(builtin_variable *unused);

#endif
