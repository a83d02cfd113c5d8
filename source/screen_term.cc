// The extra screens' terminal: xterm control sequences written to the screen's output stream.
#include "screen_term.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "screen.h"
#include "tparm.h"

namespace {

// xterm's capability strings (its terminfo entry).
const char kCursorAddress[] = "\033[%i%p1%d;%p2%dH";       // cup: row, column
const char kChangeScrollRegion[] = "\033[%i%p1%d;%p2%dr";  // csr: top row, bottom row
const char kScrollForward[] = "\033[%p1%dS";               // indn
const char kScrollReverse[] = "\033[%p1%dT";               // rin
const char kCursorRight[] = "\033[%p1%dC";                 // cuf
const char kClearToEol[] = "\033[K";                       // el
const char kClearScreen[] = "\033[H\033[2J";               // clear
const char kAttributesOff[] = "\033[m";                    // sgr0 (without the charset reset)
const char kBell[] = "\007";                               // bel
const char kSetForeground[] =                              // setaf, 16 colours and beyond
    "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
const char kSetBackground[] =  // setab
    "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";

// Attribute switches: on, off (xterm's SGR numbers).
struct Switch {
  const char *on, *off;
};
const Switch kBold = {"\033[1m", "\033[22m"};
const Switch kUnderline = {"\033[4m", "\033[24m"};
const Switch kStandout = {"\033[7m", "\033[27m"};
const Switch kBlink = {"\033[5m", "\033[25m"};
const Switch kItalics = {"\033[3m", "\033[23m"};

int status_drawing = 0;  // set by screen_term_mark_status around a status bar

FILE *output() {
  return screen_term_active() ? get_screen_fpout(output_screen) : nullptr;
}

void emit(const char *text) {
  if (FILE *fp = output()) std::fputs(text, fp);
}

// A status bar keeps its look whatever attributes its text asks for.
void emit_attribute(const char *text) {
  if (!status_drawing) emit(text);
}

void emit_switch(const Switch &sw, bool on) {
  emit_attribute(on ? sw.on : sw.off);
}

}  // namespace

bool screen_term_active() {
  if (output_screen < 0 || output_screen == main_screen || get_screen_alive(output_screen) != 1)
    return false;
  FILE *fp = get_screen_fpout(output_screen);
  return fp && fp != stdout;
}

void screen_term_cr() {
  emit("\r");
}

void screen_term_clreol() {
  emit(kClearToEol);
}

void screen_term_clrscr() {
  emit(kClearScreen);
}

void screen_term_reset() {
  emit(kAttributesOff);
  if (status_drawing) emit(kStandout.on);
}

void screen_term_gotoxy(int col, int row) {
  if (!screen_term_active()) return;
  col = std::clamp(col, 0, std::max(get_screen_columns(output_screen) - 1, 0));
  row = std::clamp(row, 0, std::max(get_screen_lines(output_screen) - 1, 0));
  emit(my_tparm(kCursorAddress, row, col));
}

void screen_term_right(int n) {
  if (n > 0) emit(my_tparm(kCursorRight, n));
}

// The region's rows move inside a scroll region set for the purpose, which is then put back to
// the whole screen; both moves home the cursor, and every caller places it afterwards.
void screen_term_scroll(int top, int bottom, int n) {
  if (!screen_term_active() || n == 0 || top >= bottom) return;
  top = std::max(top, 0);
  bottom = std::min(bottom, get_screen_lines(output_screen) - 1);
  if (top > bottom) return;
  long count = std::min<long>(std::labs(static_cast<long>(n)), bottom - top + 1);
  emit(my_tparm(kChangeScrollRegion, top, bottom));
  emit(my_tparm(n > 0 ? kScrollForward : kScrollReverse, count));
  emit(my_tparm(kChangeScrollRegion, 0, get_screen_lines(output_screen) - 1));
}

void screen_term_beep() {
  emit(kBell);
}

void screen_term_bold(bool on) {
  emit_switch(kBold, on);
}

void screen_term_underline(bool on) {
  emit_switch(kUnderline, on);
}

void screen_term_standout(bool on) {
  emit_switch(kStandout, on);
}

void screen_term_blink(bool on) {
  emit_switch(kBlink, on);
}

void screen_term_italics(bool on) {
  emit_switch(kItalics, on);
}

void screen_term_altcharset(bool) {}

void screen_term_set_foreground(uint8_t c) {
  emit_attribute(my_tparm(kSetForeground, c & 15));
}

void screen_term_set_background(uint8_t c) {
  emit_attribute(my_tparm(kSetBackground, c & 15));
}

void screen_term_set_bold_foreground(uint8_t c) {
  emit_attribute(my_tparm(kSetForeground, (c & 7) | 8));
}

void screen_term_set_bold_background(uint8_t c) {
  emit_attribute(my_tparm(kSetBackground, c & 7));
}

int screen_term_mark_status(int on) {
  status_drawing = 0;
  emit(kAttributesOff);
  status_drawing = on != 0;
  if (status_drawing) emit(kStandout.on);
  return status_drawing;
}

int screen_term_putchar(int byte) {
  if (FILE *fp = output()) std::fputc(byte, fp);
  return byte;
}

void screen_term_flush() {
  if (FILE *fp = output()) std::fflush(fp);
}
