// pmpaint.h: painting the cell grid into the window. Rows are drawn whole as runs of equally
// coloured cells (one fill and one text call per run), the caret on top, into an off-screen
// bitmap that is then copied to the window in one go, so that repaints do not flicker; a window
// whose pixels are shown only between paints (pm_window_buffered) is drawn into directly.
// A paint draws only the rows whose pixels do not show them yet: dirty rows, and rows of a new
// bitmap or window surface or under the caret; when the grid scrolled, the pixels of the rows
// that stayed are moved (one copy of the rectangle) instead of drawn again.
//
// What is on the grid is pmterm.h's; when to paint is the window procedure's (pmwinproc.h).
//
// Front-end thread only. Painting holds pm_grid_lock only while it copies the grid; the rows are
// drawn from the copy.
#ifndef ZELK_PMPAINT_H
#define ZELK_PMPAINT_H

#include "pmterm.h"
#include "pmwin.h"

// Creates (or re-creates, when the grid's pixel size changed) the off-screen bitmap with its
// device context and presentation space. Does nothing with VNTL_NOBUFFER, for a window that
// pm_window_buffered says needs none, or when a step fails: painting then goes straight to the
// window.
void pm_make_buffer(PmTerm *t);

// Paints the part of the window inside *rect (window coordinates) and clears the dirty flags of
// the rows in it. Moved rows that lie outside *rect are invalidated, so that they reach the
// window with the next paint. Does nothing without a terminal, a grid or a presentation space.
void pm_paint(const RECTL *rect);

// The window's pixels were made anew (its size changed): the next paint draws every row it covers.
void pm_forget_painted();

#endif
