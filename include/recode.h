// recode.h: character-set recoding of the text that goes to and comes from IRC targets, and the
// locale's case maps for single code points.
//
// So far only the case maps exist; the recoding rules come with the ENCODING command.
// Engine thread only: the maps follow the C runtime's current locale.
#ifndef ZELK_RECODE_H
#define ZELK_RECODE_H

// The locale's upper-case (mkupper_l) or lower-case (mklower_l) form of a code point from 0 to 127
// or of a byte given as a negative char value (-128 to -1); any other value comes back unchanged.
int mkupper_l(int codepoint);
int mklower_l(int codepoint);

// Builds the table of recoding rules; called once at start-up.
void init_recodings();
// Makes the UTF-8 locale object that the case-insensitive comparisons use; called once at
// start-up after the locale is set.
void create_utf8_locale();

#endif
