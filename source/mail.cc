// Mail checking is not offered.
#include "mail.h"

void mail_systimer() {}
