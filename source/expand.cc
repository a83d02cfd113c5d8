// Dollar expansion.
#include "expand.h"

#include "dstring.h"

// Until the interpreter exists, text is returned as it stands.
char *expand_alias(const char *text, const char *) { return malloc_strcdup(1, text); }
