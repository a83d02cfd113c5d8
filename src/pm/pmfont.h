// pmfont.h: choosing the front end's font from VNTL_FONT (face name) and VNTL_FONT_SIZE (points),
// and the cell size that follows from it. A bitmap font of the face at the nearest size is taken
// when there is one, else an outline font scaled to the size.
//
// Front-end thread only.
#ifndef ZELK_PMFONT_H
#define ZELK_PMFONT_H

#include "pmterm.h"

// Picks the font on t->hps, fills t->fa_r, t->box_r and t->box_set, and sets t->cxCell, t->cyCell
// and t->cyDesc from its metrics (8 x 16 and 0 where a metric is not positive). Logs the choice.
void load_font(PmTerm *t);

// Makes the chosen font current on a presentation space (logical font 1, and the character box
// for an outline font).
void pm_apply_font(PmTerm *t, HPS hps);

#endif
