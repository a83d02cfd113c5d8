// text_chars.h: stepping through UTF-8 text by characters the way the string functions count
// them: a valid character is one, and so is each byte that does not begin valid UTF-8. Decoding
// itself is utf8.h's. No state; any thread.
#ifndef ZELK_TEXT_CHARS_H
#define ZELK_TEXT_CHARS_H

#include <cstddef>
#include <string>
#include <vector>

// The bytes of the character at text: 1 for a byte that is not UTF-8, 0 at the end of the text.
int text_char_bytes(const char *text);

// The position n characters into text, or its end when it has fewer. n below 1 gives text.
const char *text_skip_chars(const char *text, size_t n);

// The characters of text, each as its bytes, in order.
std::vector<std::string> text_split_chars(const char *text);

#endif
