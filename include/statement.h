// statement.h: running statements and blocks of script text.
// Engine thread only.
#ifndef ZELK_STATEMENT_H
#define ZELK_STATEMENT_H

// Runs one statement line. With `interactive` 1 and no subargs the line is treated as typed at the
// input line (text without the command character goes to the current target).
void parse_statement(const char *text, int interactive, const char *subargs);

// Runs a block of statements with `args` as $*.
void runcmds(const char *block, const char *args);

// Runs `body` as an anonymous command labelled `name`, with `args` as $*.
void call_lambda_command(const char *name, const char *body, const char *args);

// Set by DEFER when commands wait to run; the main loop then calls do_defered_commands in its
// outermost pass.
extern int need_defered_commands;
// Runs the deferred commands.
void do_defered_commands();

#endif
