// dcc.h: DCC, which this client does not offer; only the entry points that others call.
// Engine thread only.
#ifndef ZELK_DCC_H
#define ZELK_DCC_H

// Closes every DCC connection (there are none).
void close_all_dcc();

#endif
