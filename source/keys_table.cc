// The tables of key bindings: the built-in key functions in registration order, and the default
// bindings that init_keys makes after binding every printable byte to SELF_INSERT.
#include <cstdint>

#include "channel_windows.h"
#include "display_list.h"
#include "input.h"
#include "irc.h"
#include "keys.h"
#include "output.h"
#include "systimer.h"
#include "window.h"
#include "window_targets.h"

// The front end's pause operation; weak because the engine also links without a front end.
void term_pause(unsigned int key, unsigned char *string) __attribute__((weak));

namespace {

// Target of the STOP_IRC row, which default_bindings reaches through ^Z alone and through ^Z after
// ESC O or ESC [. The row needs a function that exists in every build of the engine, and
// term_pause exists only where a front end defines it, so the table holds this wrapper and the
// choice is made when the key arrives. Without a front end the key stays bound and does nothing.
void stop_irc(uint32_t key, char *string) {
  // An undefined weak function has a null address, so this test asks whether a definition was
  // linked in; without it the call would go through a null address. The cast changes only the
  // pointer's type, from char to unsigned char, so the string reaches term_pause as it came, null
  // included.
  if (term_pause) term_pause(key, reinterpret_cast<unsigned char *>(string));
}

// Fits refresh_screen, called without arguments, to the two-parameter shape that the rows of
// key_function_table share; key and string are dropped. default_bindings refers to rows by name,
// so {"^L", "REFRESH_SCREEN"} holds only while both spellings agree, and the compiler does not
// check that. The table's size is fixed too: a row more than kKeyFunctionCount does not compile,
// and a row fewer leaves a zero-filled one at the end.
void refresh_screen_kb(uint32_t, char *) {
  refresh_screen();
}

}  // namespace

// clang-format off
const KeyFunctionRow key_function_table[kKeyFunctionCount] = {
    {"ALTCHARSET", insert_altcharset},
    {"BACKSPACE", input_backspace},
    {"BACKWARD_CHARACTER", backward_character},
    {"BACKWARD_WORD", input_backward_word},
    {"BEGINNING_OF_LINE", input_beginning_of_line},
    {"BLINK", insert_blink},
    {"BOLD", insert_bold},
    {"CLEAR_SCREEN", my_clear_screen},
    {"CPU_SAVER", cpu_saver_on},
    {"DEBUG_INPUT_LINE", debug_input_line},
    {"DELETE_CHARACTER", input_delete_character},
    {"DELETE_NEXT_WORD", input_delete_next_word},
    {"DELETE_PREVIOUS_WORD", input_delete_previous_word},
    {"DELETE_TO_PREVIOUS_SPACE", input_delete_to_previous_space},
    {"END_OF_LINE", input_end_of_line},
    {"ERASE_LINE", input_clear_line},
    {"ERASE_TO_BEG_OF_LINE", input_clear_to_bol},
    {"ERASE_TO_END_OF_LINE", input_clear_to_eol},
    {"FORWARD_CHARACTER", forward_character},
    {"FORWARD_WORD", input_forward_word},
    {"HIGHLIGHT_OFF", highlight_off},
    {"ITALIC", insert_italic},
    {"NEXT_WINDOW", next_window},
    {"PARSE_COMMAND", parse_text},
    {"PREVIOUS_WINDOW", previous_window},
    {"QUIT_IRC", irc_quit},
    {"QUOTE_CHARACTER", quote_char},
    {"REFRESH_INPUTLINE", refresh_inputline},
    {"REFRESH_SCREEN", refresh_screen_kb},
    {"REFRESH_STATUS", update_all_status_kb},
    {"RESET_LINE", input_reset_line},
    {"REVERSE", insert_reverse},
    {"SCROLL_BACKWARD", scrollback_backwards},
    {"SCROLL_END", scrollback_end},
    {"SCROLL_FORWARD", scrollback_forwards},
    {"SCROLL_START", scrollback_start},
    {"SELF_INSERT", input_add_character},
    {"SEND_LINE", send_line},
    {"STOP_IRC", stop_irc},
    {"SWAP_LAST_WINDOW", swap_last_window},
    {"SWAP_NEXT_WINDOW", swap_next_window},
    {"SWAP_PREVIOUS_WINDOW", swap_previous_window},
    {"SWITCH_CHANNELS", switch_channels},
    {"SWITCH_QUERY", switch_query},
    {"TOGGLE_INSERT_MODE", toggle_insert_mode},
    {"TOGGLE_STOP_SCREEN", toggle_stop_screen},
    {"TYPE_TEXT", type_text},
    {"UNCLEAR_SCREEN", input_unclear_screen},
    {"UNDERLINE", insert_underline},
    {"UNSTOP_ALL_WINDOWS", unstop_all_windows},
    {"YANK_FROM_CUTBUFFER", input_yank_cut_buffer},
};

// Two-sequence rows bind the ESC O form before the ESC [ form.
const DefaultBindingRow default_bindings[] = {
    {"^A", "BEGINNING_OF_LINE"},
    {"^B", "BOLD"},
    {"^C", "SELF_INSERT"},
    {"^D", "DELETE_CHARACTER"},
    {"^E", "END_OF_LINE"},
    {"^F", "BLINK"},
    {"^G", "SELF_INSERT"},
    {"^H", "BACKSPACE"},
    {"^I", "TOGGLE_INSERT_MODE"},
    {"^J", "SEND_LINE"},
    {"^K", "ERASE_TO_END_OF_LINE"},
    {"^L", "REFRESH_SCREEN"},
    {"^M", "SEND_LINE"},
    {"^O", "HIGHLIGHT_OFF"},
    {"^Q", "QUOTE_CHARACTER"},
    {"^S", "TOGGLE_STOP_SCREEN"},
    {"^U", "ERASE_LINE"},
    {"^V", "REVERSE"},
    {"^W", "NEXT_WINDOW"},
    {"^X", "SWITCH_CHANNELS"},
    {"^Y", "YANK_FROM_CUTBUFFER"},
    {"^Z", "STOP_IRC"},
    {"^_", "UNDERLINE"},
    {"^?", "BACKSPACE"},
    {"^[.", "CLEAR_SCREEN"},
    {"^[<", "SCROLL_START"},
    {"^[>", "SCROLL_END"},
    {"^[b", "BACKWARD_WORD"},
    {"^[d", "DELETE_NEXT_WORD"},
    {"^[e", "SCROLL_END"},
    {"^[f", "FORWARD_WORD"},
    {"^[h", "DELETE_PREVIOUS_WORD"},
    {"^[n", "SCROLL_FORWARD"},
    {"^[p", "SCROLL_BACKWARD"},
    {"^[^?", "DELETE_PREVIOUS_WORD"},
    {"^[O^Z", "STOP_IRC"},      {"^[[^Z", "STOP_IRC"},
    {"^[OC", "FORWARD_CHARACTER"},  {"^[[C", "FORWARD_CHARACTER"},
    {"^[OD", "BACKWARD_CHARACTER"}, {"^[[D", "BACKWARD_CHARACTER"},
    {"^[OF", "SCROLL_END"},      {"^[[F", "SCROLL_END"},
    {"^[OG", "SCROLL_FORWARD"},  {"^[[G", "SCROLL_FORWARD"},
    {"^[OH", "SCROLL_START"},    {"^[[H", "SCROLL_START"},
    {"^[OI", "SCROLL_BACKWARD"}, {"^[[I", "SCROLL_BACKWARD"},
    {"^[On", "NEXT_WINDOW"},     {"^[[n", "NEXT_WINDOW"},
    {"^[Op", "PREVIOUS_WINDOW"}, {"^[[p", "PREVIOUS_WINDOW"},
    {"^[O1~", "SCROLL_START"},   {"^[[1~", "SCROLL_START"},
    {"^[O4~", "SCROLL_END"},     {"^[[4~", "SCROLL_END"},
    {"^[O5~", "SCROLL_BACKWARD"}, {"^[[5~", "SCROLL_BACKWARD"},
    {"^[O6~", "SCROLL_FORWARD"}, {"^[[6~", "SCROLL_FORWARD"},
    {nullptr, nullptr},
};
// clang-format on
