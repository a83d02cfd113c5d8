// Mail checking is not offered.
#include "mail.h"

char *check_mail() {
  return nullptr;
}

void mail_systimer() {}

void set_mail(builtin_variable *) {}
void set_mail_interval(builtin_variable *) {}
void set_mail_type(builtin_variable *) {}
