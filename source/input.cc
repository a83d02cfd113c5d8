// The input line: text and its logical characters, horizontal scrolling, drawing, the editing
// operations the key bindings call, and the hand-over of a finished line.
#include "input.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "display_line.h"
#include "display_list.h"
#include "dstring.h"
#include "expand.h"
#include "hook.h"
#include "irc.h"
#include "linebreak.h"
#include "output.h"
#include "recode.h"
#include "screen.h"
#include "server.h"
#include "statement.h"
#include "term.h"
#include "term_input.h"
#include "utf8.h"
#include "vars.h"
#include "window.h"
#include "words.h"

namespace {

constexpr int kBufferSize = kInputTextMax + 2;  // 493: the text, its NUL and one spare
constexpr int WIDTH = 10;  // columns that scrolling keeps free at the right edge

}  // namespace

// The two arrays are derived from input_buffer and go stale with each change to it, so
// retokenize_input() must run before they are read again. Zero-width characters have no entry of
// their own; they belong to the logical character before them.
struct InputLine {
  char input_buffer[kBufferSize];
  int32_t logical_chars[kBufferSize];    // byte offset where each logical character starts
  int32_t logical_columns[kBufferSize];  // display column where each logical character starts
  // An index into logical_chars, not a byte offset or a column; it runs from 0 to
  // number_of_logical_chars, the last value meaning behind the text.
  int32_t logical_cursor;
  int32_t first_display_char;
  int32_t number_of_logical_chars;
  char *input_prompt_raw;  // this line's own prompt template; null = the global input_prompt
  char *input_prompt;      // the prompt as last drawn, expanded and normalised
  // The width in display columns, not bytes; the same holds for the lengths of the two indicators.
  int32_t input_prompt_len;
  int32_t input_line;  // terminal row
  char *ind_left;
  int32_t ind_left_len;
  char *ind_right;
  int32_t ind_right_len;
  int32_t refresh;  // unused
  int32_t echo;     // 0: the text is neither drawn nor kept anywhere (a password)
};

char *input_prompt = nullptr;
// send_line() reaches the hook and the command parser only through these two pointers, so they can
// be replaced without touching it.
InputOutside input_outside = {do_hook, parse_statement};

namespace {

int recursive = 0;  // cursor_to_input is running

// ---- Terminal operations (weak: absent without a front end) ------------------------------------

void t_gotoxy(int col, int row) {
  if (term_gotoxy) term_gotoxy(col, row);
}
void t_flush() {
  if (term_flush) term_flush();
}
void t_clreol() {
  if (term_clreol) term_clreol();
}
int t_echo(int flag) {
  // Without a front end the previous state is reported as on, so the save and restore pairs in
  // redraw_one() still have a value to hand back.
  return term_echo ? term_echo(flag) : 1;
}
void t_putchar(unsigned char byte) {
  if (term_inputline_putchar) term_inputline_putchar(byte);
}

// ---- Records ------------------------------------------------------------------------------------

InputLine *current_line() {
  return get_screen_input_line(last_input_screen);
}

// One code point at p: invalid bytes count as one character each, shown as U+FFFD.
int32_t code_point_at(const char *p, int *len) {
  // The length must come back as at least 1 for bad input too, since the callers' loops advance by
  // it.
  int32_t cp = next_code_point2(p, len, 0);
  if (cp < 0) {
    *len = 1;
    return 0xFFFD;
  }
  return cp;
}

int column_width(int32_t cp) {
  int w = codepoint_numcolumns(cp);
  // A character whose width is reported as negative counts as one column, so it stays a logical
  // character that the cursor can stand on and delete.
  return w < 0 ? 1 : w;
}

// Rebuilds both arrays in one pass over the bytes. For "e", a two-byte combining accent and "x",
// the offsets become 0, 3, 4 and the columns 0, 1, 2 with a count of 2: the accent adds bytes but
// no entry. Also pulls the cursor and the view start back inside the text, so callers may shorten
// the text first and retokenise afterwards.
void retokenize_input(InputLine *il) {
  const char *buf = il->input_buffer;
  int pos = 0, n = 0, col = 0;
  while (buf[pos]) {
    int len = 0;
    int32_t cp = code_point_at(buf + pos, &len);
    int w = column_width(cp);
    if (w > 0) {
      il->logical_chars[n] = pos;
      il->logical_columns[n] = col;
      n++;
      col += w;
    }
    pos += len;
  }
  // Entry n describes the end of the text: its byte length and total width. text_length() and the
  // total used for scrolling rely on it.
  il->logical_chars[n] = pos;
  il->logical_columns[n] = col;
  // An end marker behind the last valid entry. With 491 one-byte characters n is 491 and this
  // writes element 492, the last one, so the arrays need the spare element.
  il->logical_chars[n + 1] = 9999;
  il->logical_columns[n + 1] = 0;
  il->number_of_logical_chars = n;
  if (il->logical_cursor > n) il->logical_cursor = n;
  if (il->first_display_char > n) il->first_display_char = n;
}

int text_length(const InputLine *il) {
  return il->logical_chars[il->number_of_logical_chars];
}

// The byte offset where logical character i ends (its zero-width followers included).
int char_end(const InputLine *il, int i) {
  // For i equal to the count there is no next entry, and the end is the end of the text;
  // cut_input() relies on this when its range reaches that far.
  return i + 1 <= il->number_of_logical_chars ? il->logical_chars[i + 1] : text_length(il);
}

// The logical character that starts at or after byte offset `pos`.
int index_at_offset(const InputLine *il, int pos) {
  int i = 0;
  while (i < il->number_of_logical_chars && il->logical_chars[i] < pos) i++;
  return i;
}

int32_t char_code(const InputLine *il, int i) {
  // The position behind the text reads as 0, which is_break() takes as a word boundary.
  if (i >= il->number_of_logical_chars) return 0;
  int len = 0;
  return code_point_at(il->input_buffer + il->logical_chars[i], &len);
}

void clear_text(InputLine *il) {
  std::memset(il->input_buffer, 0, sizeof il->input_buffer);
  il->logical_cursor = 0;
  il->first_display_char = 0;
  retokenize_input(il);
}

// Cuts `text` to at most `room` bytes without splitting a character.
size_t fitting_length(const char *text, size_t room) {
  size_t len = std::strlen(text);
  if (len <= room) return len;
  // text[len] is the first byte that would be left out. If it is a UTF-8 continuation byte, the
  // cut would fall inside a character, so it moves back to that character's first byte: a two-byte
  // character with room for 1 gives 0.
  len = room;
  while (len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80) len--;
  return len;
}

// Puts `text` into the line at the cursor, as much as fits; the cursor goes behind it.
void insert_text_at_cursor(InputLine *il, const char *text) {
  int pos = il->logical_chars[il->logical_cursor];
  int len = text_length(il);
  // The text never exceeds kInputTextMax bytes, so the difference cannot go below zero before it
  // becomes unsigned. What does not fit is dropped silently.
  size_t add = fitting_length(text, static_cast<size_t>(kInputTextMax - len));
  // The extra byte moves the terminating NUL along with the tail.
  std::memmove(il->input_buffer + pos + add, il->input_buffer + pos, len - pos + 1);
  std::memcpy(il->input_buffer + pos, text, add);
  retokenize_input(il);
  // The cursor is found by byte offset because the inserted bytes may hold fewer characters than
  // bytes, or join the character before them.
  il->logical_cursor = index_at_offset(il, pos + static_cast<int>(add));
}

// ---- Drawing ------------------------------------------------------------------------------------

// Writes text from p, skipping C1 controls unless SET ALLOW_C1_CHARS, stopping before the
// character that would pass `limit` columns. Returns the columns written.
int safe_puts(const char *p, int limit) {
  int allow_c1 = get_int_var(ALLOW_C1_CHARS_VAR);
  int cols = 0;
  while (*p) {
    int len = 0;
    int32_t cp = code_point_at(p, &len);
    p += len;
    if (cp >= 0x80 && cp <= 0x9F && !allow_c1) continue;
    int w = column_width(cp);
    // A two-column character with one column left is not drawn, so the result can be one less than
    // the limit.
    if (cols + w > limit) break;
    cols += w;
    char out[8];
    if (ucs_to_console(cp, out, sizeof out) != 0 && out[0] == 0) continue;
    for (char *o = out; *o; o++) t_putchar(static_cast<unsigned char>(*o));
  }
  return cols;
}

int draw_normalised(const char *text) {
  return text && *text ? output_with_count(text, 0, 1) : 0;
}

// The front end moves the cursor to the row's start once its last column is written, where a
// clear would wipe the row: clear only what is left.
void clear_rest(int used, int cols) {
  if (used < cols) t_clreol();
}

// Expands and normalises a template; stores it in *shown (with its width) when it changed.
bool refresh_decoration(const char *tmpl, char **shown, int32_t *len) {
  // The template is expanded on each redraw, so a prompt whose expansion changes is noticed
  // without anyone announcing it.
  char *expanded = expand_alias(tmpl ? tmpl : "", "");
  char *normal = new_normalize_string(expanded, 0, display_line_mangler);
  new_free(&expanded);
  // The result tells redraw_one() to draw the whole row, since a new width shifts everything to
  // its right.
  bool changed = !*shown || std::strcmp(*shown, normal) != 0;
  if (changed) {
    // *shown takes over the new string; in the unchanged case the new string is freed instead and
    // the stored width stays valid.
    new_free(shown);
    *shown = normal;
    *len = output_with_count(normal, 0, 0);
  } else {
    new_free(&normal);
  }
  return changed;
}

// The cursor's column within the text; a hidden text never moves the cursor.
int cursor_column(const InputLine *il) {
  return il->echo ? il->logical_columns[il->logical_cursor] : 0;
}

// The screen column of the cursor: prompt, left indicator if the view is scrolled, then the
// distance from the first shown character. With a prompt of 2, an indicator of 1, the view
// starting at column 60 and the cursor at 75, that is 75 + 2 - 60 + 1 = 18. For a hidden text it
// is just the prompt width.
int physical_x(const InputLine *il) {
  int first = il->echo ? il->first_display_char : 0;
  return cursor_column(il) + il->input_prompt_len - il->logical_columns[first] +
         (first > 0 ? il->ind_left_len : 0);
}

// Chooses the first shown character from the cursor column alone, in steps, so the view jumps
// rather than sliding with each key. With 80 columns, a prompt of 2, indicators of 1 and a
// 200-column text, the threshold is 67 and the step 66: cursor columns 67 to 132 start the view at
// 57, and column 133 starts it at 123. The decoration widths must be current before this runs.
void scroll_view(InputLine *il, int cols, int *kind) {
  int P = il->input_prompt_len, L = il->ind_left_len, R = il->ind_right_len;
  int c = cursor_column(il);
  int total = il->logical_columns[il->number_of_logical_chars];
  bool wide = il->echo && total > cols - P;
  // The right indicator takes space only when the text is wider than the row behind the prompt.
  int threshold = cols - WIDTH - P - (wide ? R : 0);
  int start = 0;
  if (c >= threshold) {
    int overflow = c + P + R - (cols - WIDTH);
    int span = cols - WIDTH - P - L - R;
    // No room for a step: the view starts at the cursor, which stays on the row.
    start = span > 0 ? overflow - overflow % span + (cols - 2 * WIDTH - P - R) : c;
  }
  // Turns the start column into a character index. The loop ends at the cursor at the latest, so
  // the view never starts behind it.
  int first = 0;
  while (first < il->logical_cursor && il->logical_columns[first] < start) first++;
  // A moved view invalidates the whole row, so the cheaper redraw kinds are raised to a full one.
  if (first != il->first_display_char) {
    il->first_display_char = first;
    *kind = 1;
  }
}

// Writes the text from logical character `from` in `room` columns, the right indicator last when
// it does not fit. Returns the columns written.
int draw_text_from(const InputLine *il, int from, int room) {
  if (!il->echo) return 0;
  int total = il->logical_columns[il->number_of_logical_chars];
  const char *text = il->input_buffer + il->logical_chars[from];
  // The last part of the text may use the full room; only a text that goes on keeps columns free
  // for the right indicator.
  if (total - il->logical_columns[from] <= room) return safe_puts(text, room);
  int used = safe_puts(text, room - il->ind_right_len);
  return used + draw_normalised(il->ind_right);
}

// Kind 1 draws the whole row, 2 draws from the cursor to the end, and 3 only places the cursor.
// The order matters: decorations are refreshed first, as their widths feed the scrolling, and the
// scrolling comes before the cursor column is computed. It changes the current screen and window
// and leaves restoring them to update_input().
void redraw_one(int screen, int kind) {
  InputLine *il = get_screen_input_line(screen);
  if (!il) return;
  output_screen = last_input_screen = screen;
  make_window_current_informally(get_screen_input_window(screen));

  // A prompt given to this line wins over the global one; both may be null, which
  // refresh_decoration() treats as empty.
  const char *tmpl = il->input_prompt_raw ? il->input_prompt_raw : input_prompt;
  if (refresh_decoration(tmpl, &il->input_prompt, &il->input_prompt_len)) kind = 1;
  if (refresh_decoration(get_string_var(INPUT_INDICATOR_LEFT_VAR), &il->ind_left,
                         &il->ind_left_len))
    kind = 1;
  if (refresh_decoration(get_string_var(INPUT_INDICATOR_RIGHT_VAR), &il->ind_right,
                         &il->ind_right_len))
    kind = 1;

  int cols = get_screen_columns(screen), lines = get_screen_lines(screen);
  if (lines != get_screen_old_lines(screen) || cols != get_screen_old_columns(screen) ||
      il->input_line != lines - 1) {
    // The input line sits on the bottom row, so 24 lines put it on row 23.
    il->input_line = lines - 1;
    set_screen_old_columns(screen, cols);
    set_screen_old_lines(screen, lines);
  }

  scroll_view(il, cols, &kind);
  int x = physical_x(il), row = il->input_line;
  int first = il->first_display_char;

  if (kind == 1) {
    t_gotoxy(0, row);
    // The prompt must show even when the typed text is hidden, so echo is on for the decorations
    // and takes the line's own setting only for the text.
    int old = t_echo(1);
    int lead = il->input_prompt_len + (first > 0 ? il->ind_left_len : 0);
    // Leaves the text at least WIDTH columns. On a terminal of 10 columns or fewer the lead
    // becomes 0, the prompt is not drawn and the text gets the whole row.
    if (lead > cols - WIDTH) lead = cols - WIDTH;
    if (lead < 0) lead = 0;
    int used = 0;
    if (lead > 0) used += draw_normalised(il->input_prompt);
    if (first > 0) used += draw_normalised(il->ind_left);
    t_echo(old);
    t_echo(il->echo);
    used += draw_text_from(il, first, cols - lead);
    t_echo(old);
    clear_rest(used, cols);
    t_flush();
    t_gotoxy(x, row);
    t_flush();
  } else if (kind == 2) {
    t_gotoxy(x, row);
    t_flush();
    int old = t_echo(il->echo);
    // Everything left of the cursor is taken as already correct on the screen, so the count starts
    // at x; clear_rest() then compares against the full row.
    int used = x + draw_text_from(il, il->logical_cursor, cols - x);
    t_echo(old);
    clear_rest(used, cols);
    t_flush();
  } else if (kind == 3) {
    t_gotoxy(x, row);
    t_flush();
  }
  t_echo(1);
  t_flush();
}

void redraw_current(int kind) {
  update_input(last_input_screen, kind);
}

// The cursor one logical character left or right, drawn as a cursor move.
void move_cursor(InputLine *il, int by) {
  // No bounds are checked here; callers make sure the new position lies between 0 and the
  // character count. A kind 3 redraw suffices because scroll_view() raises it when the view has to
  // move.
  il->logical_cursor += by;
  redraw_current(3);
}

// ---- Words --------------------------------------------------------------------------------------

bool is_break(const InputLine *il, int i) {
  int32_t cp = char_code(il, i);
  // Must come before strchr(), which would otherwise find 0 as the terminator of the break list.
  if (cp == 0) return true;
  // Characters above 126 are always part of a word, whatever the variable contains.
  if (cp > 126) return false;
  const char *breaks = get_string_var(WORD_BREAK_VAR);
  if (!breaks) breaks = " \t";
  return std::strchr(breaks, cp) != nullptr;
}

bool is_space_before(const InputLine *il, int i) {
  // Requires i > 0, as it reads the character before i.
  int32_t cp = char_code(il, i - 1);
  // isspace() is defined only for unsigned char values and EOF, so larger code points are ruled
  // out first.
  return cp <= 255 && std::isspace(cp);
}

bool hold_mode_on(int window) {
  // A window that no longer exists counts as not holding.
  WindowStru *win = get_window_by_refnum_direct(window);
  return win && win->holding_top_of_display;
}

}  // namespace

// ---- Making and drawing -------------------------------------------------------------------------

InputLine *new_input_line(const char *prompt, int echo) {
  auto *il = static_cast<InputLine *>(new_malloc(sizeof(InputLine)));
  std::memset(il, 0, sizeof *il);
  if (prompt) malloc_strcpy(&il->input_prompt_raw, prompt);
  // The decorations start as empty strings, so they can be compared and drawn before the first
  // expansion.
  malloc_strcpy(&il->input_prompt, "");
  malloc_strcpy(&il->ind_left, "");
  malloc_strcpy(&il->ind_right, "");
  // A starting value only; the first redraw replaces it with the screen's real bottom row.
  il->input_line = 23;
  il->echo = echo;
  retokenize_input(il);
  return il;
}

void destroy_input_line(InputLine *il) {
  if (!il) return;
  new_free(&il->ind_right);
  new_free(&il->ind_left);
  new_free(&il->input_prompt);
  new_free(&il->input_prompt_raw);
  // The text may be a password, so it is overwritten before the memory is given back.
  std::memset(il->input_buffer, 0, sizeof il->input_buffer);
  new_free(&il);
}

void init_input() {
  if (InputLine *il = current_line()) clear_text(il);
}

void update_input(int which_screen, int kind) {
  if (dumb_mode || !foreground) return;
  // redraw_one() makes each screen's input window current, so the current window is remembered
  // here along with both screen variables and restored after the loop.
  int saved_window = get_window_refnum(0);
  int saved_output = output_screen, saved_input = last_input_screen;
  int cursor = 0;
  while (traverse_all_screens(&cursor)) {
    // A screen number of -1 means every valid screen.
    if (!screen_is_valid(cursor) || (which_screen != -1 && cursor != which_screen)) continue;
    redraw_one(cursor, kind);
  }
  output_screen = saved_output;
  last_input_screen = saved_input;
  if (saved_window > 0) make_window_current_informally(saved_window);
}

void cursor_to_input() {
  // The guard keeps a nested call from moving the cursor while the loop below has the screen
  // variables redirected.
  if (recursive || !foreground) return;
  recursive = 1;
  int saved = last_input_screen;
  int cursor = 0;
  while (traverse_all_screens(&cursor)) {
    InputLine *il = get_screen_input_line(cursor);
    if (!screen_is_valid(cursor) || !il) continue;
    output_screen = last_input_screen = cursor;
    t_gotoxy(physical_x(il), il->input_line);
    t_flush();
  }
  output_screen = last_input_screen = saved;
  recursive = 0;
}

// ---- Reading and setting ------------------------------------------------------------------------

const char *get_input() {
  InputLine *il = current_line();
  // The caller gets the live buffer, not a copy: the next edit changes it, and it must not be
  // freed.
  return il ? il->input_buffer : "";
}

int cursor_position(int screen) {
  InputLine *il = get_screen_input_line(screen);
  return il ? il->logical_cursor : -1;
}

void set_input(const char *text) {
  InputLine *il = current_line();
  if (!il) return;
  // Zeroing first supplies the terminating NUL, as the copy below brings none. It also means that
  // text must not point into this same buffer, as the result of get_input() does.
  std::memset(il->input_buffer, 0, sizeof il->input_buffer);
  if (text) std::memcpy(il->input_buffer, text, fitting_length(text, kInputTextMax));
  il->logical_cursor = kBufferSize;  // capped at the end by the retokenising
  retokenize_input(il);
  redraw_current(1);
}

// Removes the characters start to end, both included, and leaves the cursor at start. Cutting 0 to
// 4 from "hello world" leaves " world" and puts "hello" into the cut buffer.
void cut_input(int start, int end) {
  InputLine *il = current_line();
  if (!il) return;
  int n = il->number_of_logical_chars;
  if (end > n) end = n;
  // An empty or impossible range returns before the cut buffer is touched, so its earlier content
  // survives.
  if (start < 0 || start >= n || end < start) return;
  int from = il->logical_chars[start], to = char_end(il, end);
  // What is typed at a prompt that hides it goes nowhere else, not even the shared cut buffer.
  if (il->echo) {
    new_free(&cut_buffer);
    cut_buffer = static_cast<char *>(new_malloc(static_cast<uint32_t>(to - from + 1)));
    std::memcpy(cut_buffer, il->input_buffer + from, to - from);
    cut_buffer[to - from] = 0;
  }
  int len = text_length(il);
  std::memmove(il->input_buffer + from, il->input_buffer + to, len - to + 1);
  // Clears the stale bytes behind the new end: with 11 bytes and 5 removed, the new length is 6
  // and bytes 6 to 10 become zero.
  std::memset(il->input_buffer + len - (to - from), 0, to - from);
  il->logical_cursor = start;
  retokenize_input(il);
  redraw_current(1);
}

void set_input_prompt(builtin_variable *value) {
  if (value && value->string)
    malloc_strcpy(&input_prompt, value->string);
  else if (input_prompt)
    malloc_strcpy(&input_prompt, "");
  // Redraws all screens, since any line without its own prompt shows this one.
  update_input(-1, 1);
}

char *function_inputctl(char *input) {
  auto word_is = [](const char *word, const char *keyword) {
    // Accepts any non-empty abbreviation in either case: "g" and "GET" match GET, while "GETS"
    // does not because all of the word's letters are compared.
    return word && *word && !my_strnicmp(word, keyword, std::strlen(word));
  };
  char *result = nullptr;
  char *rest = input;
  char *verb = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
  char *what = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
  if (word_is(verb, "GET") && word_is(what, "CUTBUFFER")) {
    malloc_strcpy(&result, cut_buffer ? cut_buffer : "");
  } else if (word_is(verb, "SET") && word_is(what, "CUTBUFFER")) {
    // Only the two leading words are split off; the remaining input is stored as it stands, and
    // the new content is also the result.
    malloc_strcpy(&cut_buffer, rest ? rest : "");
    malloc_strcpy(&result, cut_buffer);
  } else {
    malloc_strcpy(&result, "");
  }
  return result;
}

// ---- Inserting and deleting ---------------------------------------------------------------------

void input_add_character(uint32_t key, char *) {
  InputLine *il = current_line();
  if (!il) return;
  char bytes[8];
  // The key is a code point; the buffer holds UTF-8, so one key can take several bytes.
  int blen = ucs_to_utf8(static_cast<int>(key), bytes, sizeof bytes);
  int len = text_length(il);
  int cur = il->logical_cursor;
  int pos = il->logical_chars[cur];
  int removed = 0;
  // In overwrite mode the whole logical character goes, combining marks included. At the end of
  // the text there is nothing to replace and the key is simply appended.
  if (cur < il->number_of_logical_chars && !get_int_var(INSERT_MODE_VAR))
    removed = char_end(il, cur) - pos;
  // The check uses the final length, so a full line still accepts an overwrite that does not make
  // it longer. A key that does not fit leaves the line unchanged.
  if (len - removed + blen > kInputTextMax) return;
  std::memmove(il->input_buffer + pos + blen, il->input_buffer + pos + removed,
               len - pos - removed + 1);
  std::memcpy(il->input_buffer + pos, bytes, blen);
  // When the replacement is shorter, old bytes remain behind the new NUL. With length 5, 3 bytes
  // removed and 1 inserted, the NUL lands at 3 and bytes 4 and 5 are zeroed.
  if (removed > blen) std::memset(il->input_buffer + len - removed + blen + 1, 0, removed - blen);
  retokenize_input(il);
  // Drawn before the cursor moves, because kind 2 writes from the cursor onwards and would
  // otherwise skip the new character.
  redraw_current(2);
  // The character after the inserted bytes is where the cursor goes: a zero-width key joins the
  // character before it and so leaves the cursor where it was.
  il->logical_cursor = index_at_offset(il, pos + blen);
  redraw_current(3);
}

void input_delete_character(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il || il->logical_cursor >= il->number_of_logical_chars) return;
  // Zero-width followers are deleted together with their base character. Nothing goes to the cut
  // buffer.
  int from = il->logical_chars[il->logical_cursor], to = char_end(il, il->logical_cursor);
  int len = text_length(il);
  std::memmove(il->input_buffer + from, il->input_buffer + to, len - to + 1);
  std::memset(il->input_buffer + len - (to - from), 0, to - from);
  retokenize_input(il);
  redraw_current(2);
}

void input_backspace(uint32_t key, char *string) {
  InputLine *il = current_line();
  if (!il || il->logical_cursor == 0) return;
  // The cursor moves first, because the drawing in input_delete_character() starts at the cursor
  // and has to cover the removed character's place.
  move_cursor(il, -1);
  input_delete_character(key, string);
}

void input_clear_to_eol(uint32_t, char *) {
  InputLine *il = current_line();
  if (il) cut_input(il->logical_cursor, il->number_of_logical_chars);
}

void input_clear_to_bol(uint32_t, char *) {
  InputLine *il = current_line();
  // At the start the range below would end at -1, so there is nothing to cut.
  if (!il || il->logical_cursor == 0) return;
  cut_input(0, il->logical_cursor - 1);
  il->logical_cursor = 0;
  redraw_current(1);
}

void input_clear_line(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il) return;
  if (il->number_of_logical_chars > 0) cut_input(0, il->number_of_logical_chars);
  // cut_input() starts at the first logical character, so zero-width bytes ahead of it survive the
  // cut; this removes them too.
  clear_text(il);
  redraw_current(1);
}

// Replaces the whole text, or empties it for a null string. Unlike input_clear_line(), it leaves
// the cut buffer alone.
void input_reset_line(uint32_t, char *string) {
  InputLine *il = current_line();
  if (!il) return;
  clear_text(il);
  redraw_current(2);
  set_input(string ? string : "");
}

void input_yank_cut_buffer(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il || !cut_buffer) return;
  insert_text_at_cursor(il, cut_buffer);
  redraw_current(1);
}

void type_text(uint32_t, char *string) {
  InputLine *il = current_line();
  if (!il || !string) return;
  // Inserts regardless of the insert mode variable, which only input_add_character() consults.
  insert_text_at_cursor(il, string);
  redraw_current(1);
}

// ---- Moving -------------------------------------------------------------------------------------

void backward_character(uint32_t, char *) {
  InputLine *il = current_line();
  if (il && il->logical_cursor > 0) move_cursor(il, -1);
}

void forward_character(uint32_t, char *) {
  InputLine *il = current_line();
  if (il && il->logical_cursor < il->number_of_logical_chars) move_cursor(il, 1);
}

void input_beginning_of_line(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il) return;
  il->logical_cursor = 0;
  il->first_display_char = 0;
  redraw_current(1);
}

void input_end_of_line(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il) return;
  il->logical_cursor = il->number_of_logical_chars;
  redraw_current(1);
}

void input_forward_word(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il) return;
  cursor_to_input();
  // Passes the rest of the current word, then the breaks behind it: in "foo  bar" the cursor goes
  // from 0 to 3 and then to 5. Moving does not change the text, so the count can be read once.
  int n = il->number_of_logical_chars;
  while (il->logical_cursor < n && !is_break(il, il->logical_cursor)) move_cursor(il, 1);
  while (il->logical_cursor < n && is_break(il, il->logical_cursor)) move_cursor(il, 1);
}

void input_backward_word(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il) return;
  cursor_to_input();
  // A reference, so that c follows each move_cursor() call in the loops below.
  int &c = il->logical_cursor;
  // Steps off a word's first character, so that a repeated call reaches the previous word instead
  // of staying put.
  if (c > 0 && !is_break(il, c) && is_break(il, c - 1)) move_cursor(il, -1);
  while (c > 0 && is_break(il, c)) move_cursor(il, -1);
  while (c > 0 && !is_break(il, c)) move_cursor(il, -1);
  // The loop above stops on the break before the word; this returns to its first letter. In "foo
  // bar" from position 7 the cursor walks back to 3 and ends on 4.
  if (c > 0 && c < il->number_of_logical_chars && is_break(il, c)) move_cursor(il, 1);
}

void input_delete_next_word(uint32_t key, char *string) {
  InputLine *il = current_line();
  if (!il || il->logical_cursor >= il->number_of_logical_chars) return;
  int from = il->logical_cursor;
  input_forward_word(key, string);
  // The cut range includes its end, hence the -1: in "foo bar" from 0 the cursor reaches 4 and
  // characters 0 to 3 go, leaving "bar".
  cut_input(from, il->logical_cursor - 1);
}

void input_delete_previous_word(uint32_t key, char *string) {
  InputLine *il = current_line();
  if (!il || il->logical_cursor == 0) return;
  // Taken before the cursor moves: from the end of "foo bar" this is 6, the cursor goes to 4, and
  // "foo " remains.
  int to = il->logical_cursor - 1;
  input_backward_word(key, string);
  cut_input(il->logical_cursor, to);
}

void input_delete_to_previous_space(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il || il->logical_cursor == 0) return;
  // Only white space ends the search, not the word break variable, so "a/b c/d" loses all of
  // "c/d". Directly behind a space the range is empty and nothing is cut. The cursor is changed
  // without drawing, as cut_input() redraws the row.
  int to = il->logical_cursor - 1;
  while (il->logical_cursor > 0 && !is_space_before(il, il->logical_cursor)) il->logical_cursor--;
  cut_input(il->logical_cursor, to);
}

// ---- Other operations ---------------------------------------------------------------------------

void toggle_insert_mode(uint32_t, char *) {
  set_var_value(INSERT_MODE_VAR, "TOGGLE", 1);
}

void refresh_inputline(uint32_t, char *) {
  update_input(-1, 1);
}

void send_line(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il) return;
  // Kept because the hook or command may change which screen is the input screen.
  int screen = last_input_screen;
  int saved_server = from_server;
  // The line runs against the current window's server; the former value returns at the end.
  from_server = get_window_server(0);
  // The copy is made and the line emptied before anything runs, so a hook or command that sets the
  // input line keeps its new text.
  std::string line = il->input_buffer;
  clear_text(il);
  redraw_current(1);

  int window = get_screen_input_window(screen);
  // Both states are read before the command runs, since its output can change them. A window that
  // was not holding is released before the command, one that was holding only after it.
  bool holding = window > 0 && window_is_holding(window);
  bool scrolled = window > 0 && window_is_scrolled_back(window);
  if (window > 0 && !holding) unhold_a_window(window);

  // A waiting prompt of this type takes the line; it then reaches neither the hook nor the command
  // parser.
  if (get_screen_prompt_list_type(screen) == 1) {
    fire_normal_prompt(line.c_str());
  } else if (input_outside.hook(kHookInput, "%s", line.c_str())) {
    // An exception raised by the typed commands ends with them and does not reach the code that
    // called this.
    int saved_exception = system_exception;
    input_outside.run(line.c_str(), 1, nullptr);
    system_exception = saved_exception;
  }
  // Whatever was typed, a password included, does not linger in released memory.
  std::fill(line.begin(), line.end(), '\0');

  // The command may have closed the window, so it is checked again before use.
  if (window_is_valid(window)) {
    if (holding) unhold_a_window(window);
    if (scrolled && hold_mode_on(window)) scrollback_forwards(0, nullptr);
  }
  from_server = saved_server;
}

void parse_text(uint32_t, char *string) {
  if (!string) return;
  int saved_exception = system_exception;
  runcmds(string, "");
  system_exception = saved_exception;
}

void quote_char(uint32_t, char *) {
  set_screen_quote_hit(last_input_screen, 1);
}

void my_clear_screen(uint32_t, char *) {
  clear_window_by_refnum(0);
}

void input_unclear_screen(uint32_t, char *) {
  unclear_window_by_refnum(0, 1);
}

void insert_bold(uint32_t, char *string) {
  // Goes in like a typed key, so overwrite mode and the length limit apply; the same holds for the
  // other attribute functions below.
  input_add_character(2, string);
}
void insert_reverse(uint32_t, char *string) {
  input_add_character(22, string);
}
void insert_underline(uint32_t, char *string) {
  input_add_character(31, string);
}
void highlight_off(uint32_t, char *string) {
  input_add_character(15, string);
}
void insert_blink(uint32_t, char *string) {
  input_add_character(6, string);
}
void insert_altcharset(uint32_t, char *string) {
  input_add_character(5, string);
}
void insert_italic(uint32_t, char *string) {
  input_add_character(16, string);
}

void debug_input_line(uint32_t, char *) {
  InputLine *il = current_line();
  if (!il) return;
  // A hidden line (a password) shows its layout only.
  std::string bytes;
  if (il->echo) {
    char hex[8];
    for (int i = 0; i < kBufferSize - 1 && il->input_buffer[i]; i++) {
      std::snprintf(hex, sizeof hex, "%s%X", i ? " " : "",
                    static_cast<unsigned char>(il->input_buffer[i]));
      bytes += hex;
    }
  }
  yell("INPUT LINE is: %s [%s]", il->echo ? il->input_buffer : "", bytes.c_str());
  for (int i = 0;; i++) {
    if (i == il->first_display_char) yell("LC %02d: START OF DISPLAY HERE", i);
    if (i == il->number_of_logical_chars) {
      yell("LC %02d: END HERE", i);
      break;
    }
    yell("LC %02d: Offset %d, Columns %d, Codepoint %x", i, il->logical_chars[i],
         il->logical_columns[i], il->echo ? static_cast<unsigned>(char_code(il, i)) : 0u);
    if (i == il->logical_cursor) yell("LC %02d: CURSOR HERE", i);
  }
  yell("PHYSICAL CURSOR AT %d %d", physical_x(il), il->input_line);
}
