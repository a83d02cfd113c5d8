// ctcp.h: CTCP requests and replies.
//
// So far only the entry point that start-up calls exists.
// Engine thread only.
#ifndef ZELK_CTCP_H
#define ZELK_CTCP_H

// Sets up the CTCP tables; called once at start-up.
void init_ctcp();

#endif
