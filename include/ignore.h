// ignore.h: ignore rules. The user ignores senders by pattern, per message level: a rule holds the
// levels it ignores, the levels it explicitly lets through (exceptions), an optional reason and an
// optional time-out. The inbound handlers ask check_ignore_channel before any hook or display;
// rules are made and changed with the IGNORE command and $ignorectl().
//
// Dropping the message is the handler's; levels and their names are levels.h's, the matching
// wildcard.h's, the expiry runs on a timer of timer.h.
//
// Engine thread only.
#ifndef ZELK_IGNORE_H
#define ZELK_IGNORE_H

struct IgnoreRule;

// 1 when the sender nick with user@host userhost (either null: "*") is ignored at level, either by
// the best sender rule or, when that decides nothing and channel is not null, by the best rule
// matching the channel name; else 0 (also while rules are suspended). The rule that decides counts
// the decision.
int check_ignore_channel(const char *nick, const char *userhost, const char *channel, int level);
// check_ignore_channel without a channel.
int check_ignore(const char *nick, const char *userhost, int level);

// IGNORE [targets [description]]: lists the rules, or applies the description (levels, ^level,
// -level, NONE, ALL, REASON text, TIMEOUT seconds) to each comma-separated target (a refnum, or a
// pattern that names a rule or makes one). Requires: args writable or null.
void ignore(const char *command, char *args, const char *subargs);

// Removes the rule with refnum desc (when desc is a number) or every rule of pattern desc, saying
// so for each. Returns the number removed; 0 (said) when nothing matched.
int remove_ignore(const char *desc);

// Removes, with the message of remove_ignore, every rule whose time-out has passed.
void do_expire_ignores();

// The levels of the rule as text: style 1 "NAME DONT-NAME..." (the listing and messages), else
// "/NAME ^NAME..."; "ALL"/"DONT-ALL" (style 1) or "/ALL"/"^ALL" when a mask holds every level. A
// static buffer overwritten by the next call.
const char *get_ignore_types(const IgnoreRule *rule, int style);

// $ignorectl(verb arguments): REFNUM, REFNUMS, SUSPEND, UNSUSPEND, RESET_SUSPEND, ADD, CHANGE,
// DELETE, PATTERN, RPATTERN, WITH_TYPES, GET, SET. Returns a new string the caller frees with
// new_free; "" for anything not understood, never null. Requires: input writable or null.
char *ignorectl(char *input);

#endif
