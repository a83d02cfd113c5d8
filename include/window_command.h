// window_command.h: the WINDOW command. Its argument is a sequence of option names, each followed
// by that option's own arguments, and window descriptions that choose the window the following
// options act on. The option table (in alphabetical order, so that an abbreviation selects the
// first option it fits) and the options that kill, merge, name, list and set the levels of
// windows are here; the other options are window_layout.h's, window_update.h's,
// window_targets.h's, window_options.h's and window_listing.h's.
// Engine thread only.
#ifndef ZELK_WINDOW_COMMAND_H
#define ZELK_WINDOW_COMMAND_H

#include "levels.h"

// The WINDOW command handler. Requires: args writable or null.
void windowcmd(const char *command, char *args, const char *subargs);

// The window takes every level of the mask, and the other windows of its server (every window,
// for DCC) lose them: a newly registered server's window gets SET NEW_SERVER_LASTLOG_LEVEL. Nothing
// for a refnum of no window or a null mask.
void renormalize_window_levels(int window, const Mask *levels);

// The name of the option a word selects (the first row the word is a case-insensitive prefix of;
// "" selects the first row); null when none fits.
const char *window_option_for(const char *word);

#endif
