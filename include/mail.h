// mail.h: the mail check, which this client does not offer; only the entry points that others
// call.
// Engine thread only.
#ifndef ZELK_MAIL_H
#define ZELK_MAIL_H

// The callback of the MAILTIM system timer; does nothing.
void mail_systimer();

#endif
