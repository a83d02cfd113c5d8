// notify.h: the notify list (who of a list of nicks is on IRC).
//
// So far only the entry point that the system timers call exists.
// Engine thread only.
#ifndef ZELK_NOTIFY_H
#define ZELK_NOTIFY_H

// The callback of the NOTTIM system timer: runs the notify check.
void notify_systimer();

#endif
