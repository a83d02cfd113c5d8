// recode.h: character-set recoding of the text that goes to and comes from IRC targets, and the
// locale's case maps for single code points.
//
// So far only the case maps exist; the recoding rules come with the ENCODING command.
// Engine thread only: the maps follow the C runtime's current locale.
#ifndef ZELK_RECODE_H
#define ZELK_RECODE_H

#include <cstddef>

// The locale's upper-case (mkupper_l) or lower-case (mklower_l) form of a code point from 0 to 127
// or of a byte given as a negative char value (-128 to -1); any other value comes back unchanged.
int mkupper_l(int codepoint);
int mklower_l(int codepoint);

// Converts one code point to the console's encoding into deststr (NUL-terminated). Returns 0, or
// -1 when deststr is missing or too small or the character cannot be converted; deststr then
// holds "?" when it has room.
int ucs_to_console(int codepoint, char *deststr, int deststrsiz);

// Builds the table of recoding rules; called once at start-up.
void init_recodings();
// Makes the UTF-8 locale object that the case-insensitive comparisons use; called once at
// start-up after the locale is set.
void create_utf8_locale();

// The encoding name of the rule for target (any case; "scripts" for script files), borrowed; null
// when there is none. The two converter out-parameters may be null and are not filled yet.
const char *find_recoding(const char *target, void *inbound, void *outbound);

// The outgoing UTF-8 message converted for `to` on that server: message itself when nothing is
// converted, else a new string also stored in *extra for the caller to free.
const char *outbound_recode(const char *to, int server, const char *message, char **extra);

// Converts the *numbytes bytes at *data (a client block) from the character set `from` to `to`
// (null: "UTF-8") in place: invalid input bytes are skipped, the block is replaced and *numbytes
// set to the bytes produced. Returns that count; 0 (nothing changed) for a null or empty buffer, a
// null from, or a conversion iconv cannot open (yelled).
size_t recode_with_iconv(const char *from, const char *to, char **data, size_t *numbytes);

#endif
