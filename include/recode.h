// recode.h: character-set recoding of the text that goes to and comes from IRC targets, and the
// locale's case maps for single code points.
//
// Inside the client every text is UTF-8. A table of at most 128 rules (ENCODING, $encodingctl())
// says which legacy encoding a server, a channel or a nick uses; the rule that fits a message
// best converts it with iconv: received text that is not valid UTF-8 (or is ISO-2022-JP) into
// UTF-8, sent text from UTF-8 into the target's encoding. Three fallback rules always exist:
// "console" (the terminal), "scripts" (script files that are not UTF-8) and "irc" (received text
// that no other rule covers). Bytes that the encoding cannot convert come out as '?', never
// dropped. What a server description means (server.h) and when a line is recoded (the server
// code) are left to others.
//
// Engine thread only: the maps follow the C runtime's current locale, and the converters keep
// state between calls.
#ifndef ZELK_RECODE_H
#define ZELK_RECODE_H

#include <iconv.h>

#include <cstddef>

// ---- Case maps ----------------------------------------------------------------------------------

// The locale's upper-case (mkupper_l) or lower-case (mklower_l) form of a code point from 0 to 127
// or of a byte given as a negative char value (-128 to -1); any other value comes back unchanged.
int mkupper_l(int codepoint);
int mklower_l(int codepoint);

// Called once at start-up after the locale is set. The case maps above need no locale object of
// their own here, so this makes none.
void create_utf8_locale();

// ---- The rules ----------------------------------------------------------------------------------

// Builds the table with its three fallback rules (any earlier table is freed first); called once
// at start-up. Exits the process with status 1 (after explaining on standard error) when the C
// library cannot convert ISO-8859-1.
void init_recodings();

// 0 when name can be used, -1 when iconv does not know it, -2 when it cannot be converted to
// UTF-8, -3 when it can but more than 23 of the single bytes 32 to 254 do not convert. verbose
// prints the reasons of -1 and -2. Requires: name not null.
int sanity_check_encoding(const char *name, int verbose);

// The encoding name (borrowed from the rule) of the rule whose target is `target` (any case;
// "console", "scripts", "irc" name the fallback rules); null when there is none. When inbound or
// outbound is not null, the rule's converter for that direction is made if need be and stored
// there ((iconv_t)-1 when it cannot be made; the rule keeps it).
const char *find_recoding(const char *target, iconv_t *inbound, iconv_t *outbound);

// ---- Recoding messages --------------------------------------------------------------------------

// A received message from `from` to `to` (a channel or our nick; either may be null, a null from
// standing for "0", the server itself) on server (a refnum), as UTF-8: message itself when it is
// valid UTF-8 and not ISO-2022-JP, when extra is null or when no converter applies; else a new
// string, also stored in *extra (replacing what was there) for the caller to free. Null for a null
// message.
const char *inbound_recode(const char *from, int server, const char *to, const char *message,
                           char **extra);

// The outgoing UTF-8 message converted for `to` ("0" for the server itself) on server: message
// itself when no rule applies or extra is null, else a new string also stored in *extra for the
// caller to free. A message that is not valid UTF-8 is warned about (always shown).
const char *outbound_recode(const char *to, int server, const char *message, char **extra);

// True when the console's encoding is UTF-8 (text for the console then needs no conversion).
bool console_is_utf8();

// Converts one code point to the console's encoding into deststr (NUL-terminated). Returns 0, or
// -1 when deststr is missing or too small, the converter cannot be made or the character cannot
// be converted; deststr then holds "?" when it has room.
int ucs_to_console(int codepoint, char *deststr, int deststrsiz);

// ---- Buffer conversions -------------------------------------------------------------------------

// Converts the *numbytes bytes at *data (a client block) from the character set `from` to `to`
// (null: "UTF-8"): the block is replaced and *numbytes set to the bytes produced (no NUL is
// added). A byte that cannot be converted becomes '?'. Returns that count; 0 (nothing changed)
// for a null or empty buffer, a null from, or a conversion iconv cannot open (yelled). From
// "CP437_BUILTIN" converts to UTF-8 with the built-in table (cp437.h), the NUL it adds counted.
size_t recode_with_iconv(const char *from, const char *to, char **data, size_t *numbytes);

// The same through the caller's converter cd (which stays the caller's; its state is reset
// first), and the output always ends with a NUL byte, counted in *numbytes and the result.
size_t recode_with_iconv_t(iconv_t cd, char **data, size_t *numbytes);

// ---- Commands and functions ---------------------------------------------------------------------

// ENCODING [target [encoding|none]]: lists, shows, sets or removes rules; every outcome is said.
// Requires: args may be null; it is cut up in place.
void encoding(const char *command, char *args, const char *subargs);

// $encodingctl(REFNUMS | MATCH server from to | GET n field | SET n ENCODING name | DELETE n |
// CHECK name | CREATE target name). A new string the caller frees; "" for anything it does not
// recognise. Requires: input writable or null.
char *function_encodingctl(char *input);

#endif
