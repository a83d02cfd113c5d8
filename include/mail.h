// mail.h: the mail-arrival check, which this client does not offer. The status bar, the MAILTIM
// system timer and the SET variables MAIL, MAIL_INTERVAL and MAIL_TYPE still call these, and get
// the answers of a client that never has mail.
// Engine thread only.
#ifndef ZELK_MAIL_H
#define ZELK_MAIL_H

struct builtin_variable;

// The mail text for the status bar: always null.
char *check_mail();
// The callback of the MAILTIM system timer; does nothing.
void mail_systimer();
// Change callbacks of SET MAIL, MAIL_INTERVAL and MAIL_TYPE; the values have no effect.
void set_mail(builtin_variable *value);
void set_mail_interval(builtin_variable *value);
void set_mail_type(builtin_variable *value);

#endif
