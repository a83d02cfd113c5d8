// levels.h: message levels and level masks. Every printed line carries a level (public text,
// private messages, notices, joins...); windows, the lastlog, log files, ignore rules and
// notification each keep a Mask of levels and test a line's level against it. This module owns
// the level table (names, numbers and aliases), the Mask bit operations, the text form of a
// level list and its rendering back to text, and $levelctl().
//
// Reporting rejected names to the user is the caller's (standard_level_warning does it in the
// usual words). Engine thread only; init_levels runs at start-up before anything uses a level.
#ifndef ZELK_LEVELS_H
#define ZELK_LEVELS_H

#include <cstdint>

// A set of levels: level n (1..63) is bit n - 1 over the two words (bit 32 is bit 0 of the
// second). Both words all ones is ALL, both zero is NONE; bit 63 is never a level.
struct Mask {
  uint32_t __bits[2];
};

// The pseudo-levels and the numbers of the built-in levels, set by init_levels.
extern int LEVEL_NONE;  // 0
extern int LEVEL_ALL;   // 0x7FFFFFFF
extern int LEVEL_OTHER, LEVEL_PUBLIC, LEVEL_MSG, LEVEL_NOTICE, LEVEL_WALL, LEVEL_WALLOP,
    LEVEL_OPNOTE, LEVEL_SNOTE, LEVEL_ACTION, LEVEL_DCC, LEVEL_CTCP, LEVEL_INVITE, LEVEL_JOIN,
    LEVEL_NICK, LEVEL_TOPIC, LEVEL_PART, LEVEL_QUIT, LEVEL_KICK, LEVEL_MODE, LEVEL_OPERWALL,
    LEVEL_SYSERR, LEVEL_USER1, LEVEL_USER2, LEVEL_USER3, LEVEL_USER4, LEVEL_USER5, LEVEL_USER6,
    LEVEL_USER7, LEVEL_USER8, LEVEL_USER9, LEVEL_USER10;

// ---- Mask operations ----------------------------------------------------------------------------

// LEVEL_NONE clears every bit, LEVEL_ALL sets every bit, a level 1..63 sets its bit; any other
// level changes nothing.
void mask_set(Mask *mask, int level);
// LEVEL_NONE sets every bit, LEVEL_ALL clears every bit, a level 1..63 clears its bit; any other
// level changes nothing.
void mask_unset(Mask *mask, int level);
// For LEVEL_NONE 1 when the mask is empty, for LEVEL_ALL 1 when every bit is set, for a level
// 1..63 its bit (1 or 0); 0 for a negative level; -1 for any other level (64 and above).
int mask_isset(const Mask *mask, int level);

// ---- The level table ----------------------------------------------------------------------------

// Builds the table of the 31 built-in levels (OTHER, with the alias CRAP, to USER10) and sets the
// LEVEL_ globals. A second call starts again from the built-in table.
void init_levels();

// The number of the first level or alias (in creation order) whose name begins with name,
// ignoring case; "" gives OTHER. -1 when none does.
int str_to_level(const char *name);

// "NONE", "ALL", or the level's own name (never an alias); "" for an unknown number. The result
// is a constant string owned by the table.
const char *level_to_str(int level);

// The number of the level that name already names (by the prefix rule of str_to_level), or of a
// new level of that name; -1 when the table holds 63 levels already.
int add_new_level(const char *name);

// Makes name another name for level, unless name already names a level. Returns that existing
// level's number, or level.
int add_new_level_alias(int level, const char *name);

// A new string (the caller frees it with new_free) of the own names of all levels in number
// order, blank-separated; null before init_levels.
char *get_all_levels();

// Parses a level list ("PUBLICS,MSGS -JOINS", "ALL -CRAP") into *mask, later names overriding
// earlier ones. Unknown names are appended to *rejects as blank-separated words (a new string the
// caller frees; standard_level_warning does it). Returns 0, or -1 when a name was unknown.
// Requires: *rejects is null (a panic otherwise); text may be null (an empty mask).
int str_to_mask(Mask *mask, const char *text, char **rejects);

// The shorter of "NAME NAME..." and "ALL -NAME...", or "ALL" or "NONE". The result is a static
// buffer overwritten by the next call.
const char *mask_to_str(const Mask *mask);

// When *rejects holds names: says that `who` ignored them and lists the valid levels, then frees
// the list and sets *rejects to null. Nothing otherwise.
void standard_level_warning(const char *who, char **rejects);

// $levelctl(LEVELS | ADD name | ALIAS old new | LOOKUP number-or-name | NORMALIZE list). Returns a
// new string the caller frees with new_free; "" for a bad or missing argument, never null.
// Requires: input writable or null.
char *levelctl(char *input);

#endif
