// Statement execution.
#include "statement.h"

// The interpreter is not built yet: statements are not run.
void parse_statement(const char *, int, const char *) {}
void runcmds(const char *, const char *) {}
void call_lambda_command(const char *, const char *, const char *) {}

int need_defered_commands = 0;
void do_defered_commands() {
  need_defered_commands = 0;
}
