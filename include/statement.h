// statement.h: running script text. A block is split into statements at semicolons outside
// parentheses and braces; each statement is a message to the current target (typed lines without
// "/"), a block, a lambda, an expression ("@"), or a command word looked up as a user alias and
// then as a built-in command. Alias and function calls get a frame of their own with their
// arguments bound by the argument list. BREAK, CONTINUE and RETURN travel as the counters below,
// tested after every statement. Also DEFER, EVAL and XEVAL.
//
// Expanding "$" is expand.h's, frames are runtime_stack.h's, parameter binding arglist.h's, the
// loops that catch BREAK and CONTINUE control.h's, the built-in commands themselves commands.h's.
//
// Engine thread only. A statement may run the main loop again from inside (prompts, WAIT):
// everything here is re-entrant.
#ifndef ZELK_STATEMENT_H
#define ZELK_STATEMENT_H

struct ArgListT;

// ---- Exception counters -------------------------------------------------------------------------
// A construct raises one only while some enclosing construct has declared (will_catch_*) that it
// catches it; the catcher clears it. system_exception (irc.h) stops every enclosing block until the
// main loop's pass ends.

extern int break_exception;
extern int continue_exception;
extern int return_exception;
extern int will_catch_break_exceptions;     // raised by every running loop
extern int will_catch_continue_exceptions;  // raised by every running loop
extern int will_catch_return_exceptions;    // raised by every alias or function call and LOAD

// The command word (upper case) of the built-in command or alias being run; null outside one.
// Borrowed from the running statement.
extern const char *current_command;

// ---- Running text -------------------------------------------------------------------------------

// The length of the first statement of text (up to a ";" outside parentheses and braces, or the
// end); -1 for a null or empty text. Unbalanced brackets are warned about; the length is still
// given.
int next_statement(const char *text);

// Runs every statement of text with subargs as $*. With null subargs the whole text is one
// statement, neither split nor expanded. Stops early when a caught BREAK, CONTINUE or RETURN is
// pending or system_exception is raised. Panics for a null text.
void parse_block(const char *text, const char *subargs, int interactive);

// Runs one statement; interactive marks a typed line (text without "/" goes to the current
// target). With non-null subargs a command statement is $-expanded first. Always returns 0.
int parse_statement(const char *stmt, int interactive, const char *subargs);

// parse_block(what, subargs or "", 0): the body runner of the control-flow commands.
void runcmds(const char *what, const char *subargs);

// Parses the argument-list declaration arglist (not kept), binds subargs to it as locals of the
// current frame (no new frame) and runs what with what is left over as $*.
void runcmds_with_arglist(const char *what, const char *arglist, const char *subargs);

// Runs an alias body `what` with `args` as $* (null counts as ""), in a new frame labelled name
// (none when name is null; borrowed, must outlive the call), binding arglist first when given.
// function 1: returns a new string, the value of FUNCTION_RETURN ("" when the frame could not be
// made). function 0: returns null.
char *parse_line_alias_special(const char *name, const char *what, const char *args,
                               ArgListT *arglist, int function);

// A user alias called as a command, and as a function (the result is a new string the caller
// frees). arglist may be null; it is borrowed.
void call_user_command(const char *name, const char *body, const char *args, ArgListT *arglist);
char *call_user_function(const char *name, const char *body, const char *args, ArgListT *arglist);

// The same without an argument list; name labels the new frame ("KEY", "TIMER"...).
void call_lambda_command(const char *name, const char *body, const char *args);
char *call_lambda_function(const char *name, const char *body, const char *args);

// ---- DEFER --------------------------------------------------------------------------------------

// The number of queued deferred statements; the main loop calls do_defered_commands at its
// outermost level while it is non-zero.
extern int need_defered_commands;
// Runs the queue in order, each in the server (and that server's current window) that was current
// when it was queued, in a frame named "deferred"; statements deferred meanwhile run in the same
// call. The queue is empty afterwards.
void do_defered_commands();

// ---- Other entry points -------------------------------------------------------------------------

// The INPUT command's prompt callback: runs text with line as $*. A text beginning with "(" starts
// with an argument list for line; a missing ")" yells "INPUT: syntax error with arglist".
void eval_inputlist(char *text, const char *line);

// 1 when name (upper-cased) has a built-in command; 0 otherwise (aliases do not count) or for an
// empty or null name.
int command_exist(const char *name);

// ---- Command handlers (command word, writable argument text, the caller's $* or null) -----------

void breakcmd(const char *command, char *args, const char *subargs);
void continuecmd(const char *command, char *args, const char *subargs);
void returncmd(const char *command, char *args, const char *subargs);
void defercmd(const char *command, char *args, const char *subargs);
void evalcmd(const char *command, char *args, const char *subargs);
void xevalcmd(const char *command, char *args, const char *subargs);

#endif
