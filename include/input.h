// input.h: the input line. Every screen owns one (and one more for each prompt waiting on it):
// the bottom row where the next command is edited. This module keeps the text with its logical
// characters (a character of non-zero width with the zero-width ones that follow it) and their
// columns, scrolls the row sideways so that the cursor stays visible, draws the prompt and the two
// overflow indicators, holds the cut buffer that all screens share, offers every editing operation
// a key binding can call, and hands a finished line to the INPUT hook and the statement runner.
//
// Binding keys to these operations is keys.h's, the prompts term_input.h's, the screens and
// their input-line slot screen.h's; drawing goes through the terminal operations (term.h).
// Every operation acts on the input line of last_input_screen.
//
// Engine thread only.
#ifndef ZELK_INPUT_H
#define ZELK_INPUT_H

#include <cstdint>

struct InputLine;
struct builtin_variable;

// The most bytes of text an input line holds.
inline constexpr int kInputTextMax = 491;

// The global prompt template (SET INPUT_PROMPT), owned here; null until it is first set.
extern char *input_prompt;

// ---- Making and drawing -------------------------------------------------------------------------

// A new, empty input line showing `prompt` (may be null: the global prompt is used) with its
// text echoed unless `echo` is 0. The caller owns it and gives it back with destroy_input_line.
// Never fails.
InputLine *new_input_line(const char *prompt, int echo);
// Frees the line; null does nothing.
void destroy_input_line(InputLine *line);
// Empties the current screen's line (cursor and view at the start). Nothing without one.
void init_input();
// Redraws input lines: which_screen -1 means every live screen. kind 0 recomputes only, 1 the
// whole line, 2 from the cursor, 3 the cursor only. Nothing in dumb mode or in the background.
void update_input(int which_screen, int kind);
// Puts the terminal cursor back on the input line of every live screen and flushes.
void cursor_to_input();

// ---- Reading and setting ------------------------------------------------------------------------

// The current screen's text, borrowed from the line (changes with the next edit); "" when the
// screen has no line.
const char *get_input();
// The screen's logical cursor; -1 when the screen has no input line.
int cursor_position(int screen);
// Replaces the current screen's text with at most kInputTextMax bytes of `text` (null: empty),
// the cursor at the end, and redraws the line.
void set_input(const char *text);
// Moves logical characters start..end (inclusive; end capped at the last) into the cut buffer,
// replacing what it held, puts the cursor at start and redraws.
void cut_input(int start, int end);

// The change callback of SET INPUT_PROMPT.
void set_input_prompt(builtin_variable *value);
// $inputctl(GET CUTBUFFER) and $inputctl(SET CUTBUFFER text): a new string, "" for anything else.
// Requires: input writable (it is cut up in place) or null.
char *function_inputctl(char *input);

// ---- Key-binding operations ---------------------------------------------------------------------
// Each takes the key's code point and the binding's argument text (null when none); the binding
// names are in the comments.

void input_add_character(uint32_t key, char *string);             // SELF_INSERT
void input_backspace(uint32_t key, char *string);                 // BACKSPACE
void input_delete_character(uint32_t key, char *string);          // DELETE_CHARACTER
void backward_character(uint32_t key, char *string);              // BACKWARD_CHARACTER
void forward_character(uint32_t key, char *string);               // FORWARD_CHARACTER
void input_beginning_of_line(uint32_t key, char *string);         // BEGINNING_OF_LINE
void input_end_of_line(uint32_t key, char *string);               // END_OF_LINE
void input_forward_word(uint32_t key, char *string);              // FORWARD_WORD
void input_backward_word(uint32_t key, char *string);             // BACKWARD_WORD
void input_delete_next_word(uint32_t key, char *string);          // DELETE_NEXT_WORD
void input_delete_previous_word(uint32_t key, char *string);      // DELETE_PREVIOUS_WORD
void input_delete_to_previous_space(uint32_t key, char *string);  // DELETE_TO_PREVIOUS_SPACE
void input_clear_to_eol(uint32_t key, char *string);              // ERASE_TO_END_OF_LINE
void input_clear_to_bol(uint32_t key, char *string);              // ERASE_TO_BEG_OF_LINE
void input_clear_line(uint32_t key, char *string);                // ERASE_LINE
void input_reset_line(uint32_t key, char *string);                // RESET_LINE
void input_yank_cut_buffer(uint32_t key, char *string);           // YANK_FROM_CUTBUFFER
void type_text(uint32_t key, char *string);                       // TYPE_TEXT
void toggle_insert_mode(uint32_t key, char *string);              // TOGGLE_INSERT_MODE
void refresh_inputline(uint32_t key, char *string);               // REFRESH_INPUTLINE
void send_line(uint32_t key, char *string);                       // SEND_LINE
void parse_text(uint32_t key, char *string);                      // PARSE_COMMAND
void quote_char(uint32_t key, char *string);                      // QUOTE_CHARACTER
void my_clear_screen(uint32_t key, char *string);                 // CLEAR_SCREEN
void input_unclear_screen(uint32_t key, char *string);            // UNCLEAR_SCREEN
void insert_bold(uint32_t key, char *string);                     // BOLD
void insert_reverse(uint32_t key, char *string);                  // REVERSE
void insert_underline(uint32_t key, char *string);                // UNDERLINE
void highlight_off(uint32_t key, char *string);                   // HIGHLIGHT_OFF
void insert_blink(uint32_t key, char *string);                    // BLINK
void insert_altcharset(uint32_t key, char *string);               // ALTCHARSET
void insert_italic(uint32_t key, char *string);                   // ITALIC
void debug_input_line(uint32_t key, char *string);                // DEBUG_INPUT_LINE

// ---- Seams --------------------------------------------------------------------------------------

// Where a finished line goes (the INPUT hook, do_hook in hook.h, then parse_statement in
// statement.h); tests put stand-ins here.
struct InputOutside {
  int (*hook)(int which, const char *format, ...);
  int (*run)(const char *stmt, int interactive, const char *subargs);
};
extern InputOutside input_outside;

#endif
