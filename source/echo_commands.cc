// Output and input commands: ECHO, XECHO, TYPE, XTYPE, CLEAR, UNCLEAR, INPUT, INPUT_CHAR,
// SENDLINE, QUERY.
#include "echo_commands.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "channels.h"
#include "compare.h"
#include "display_list.h"
#include "input.h"
#include "irc.h"
#include "lastlog.h"
#include "levels.h"
#include "numerics.h"
#include "output.h"
#include "output_context.h"
#include "screen.h"
#include "server.h"
#include "sessionlog.h"
#include "statement.h"
#include "term.h"
#include "term_input.h"
#include "utf8.h"
#include "window.h"
#include "window_targets.h"
#include "words.h"

// Turns command arguments into displayed lines, simulated keystrokes, cleared windows, prompts or
// executed statements. Handlers cut their argument buffer in place, word by word, and act on
// whatever is left. Several of them change client-wide globals for the length of a call, such as
// the window display flag, the logging and expiry settings, output_screen or from_server, and put
// the old values back before they return. Opening a prompt and inserting a character go through
// this table of function pointers, so INPUT and XTYPE -L reach whatever functions it holds.
EchoCommandsOutside echo_commands_outside = {add_wait_prompt, input_add_character};

namespace {

// A null pointer passes straight through, so callers may hand over null args and test the result
// once.
char *skip_blanks(char *p) {
  while (p && (*p == ' ' || *p == '\t')) p++;
  return p;
}

// The next blank-separated word of *args, cut in place; null at the end.
char *next_word(char **args) {
  if (!*args || !**args) return nullptr;
  return universal_next_arg_count(*args, args, 1, 0, 0, "\"");
}

// The output settings XECHO changes, put back however it ends.
struct SavedOutputSettings {
  // The initialisers copy the globals at construction, so the object must exist before the first
  // option is handled. The destructor then covers each early return in xechocmd.
  int notifies = do_window_notifies;
  double expires = output_expires_after;
  int mangler = display_line_mangler;
  int no_logging = inhibit_logging;
  ~SavedOutputSettings() {
    do_window_notifies = notifies;
    output_expires_after = expires;
    display_line_mangler = mangler;
    inhibit_logging = no_logging;
  }
};

// One line in one window (-1: where the caller's context sends it) with that sender and level.
void echo_in(int window, const char *who, int level, const char *text) {
  // The context must be pushed before put_echo, because it decides where the line goes, and popped
  // by the same index afterwards.
  int context = MESSAGE_SETALL(window, who, level);
  put_echo(text);
  pop_message_from(context);
}

// -VISUAL: the current window when it is shown, else the last input screen's input window, else
// any window on a screen.
int visual_window() {
  // Window number 0 stands for the current window, and a screen number below 0 means it is not on
  // a screen.
  if (get_window_screennum(0) >= 0) return get_window_refnum(0);
  int input_window = get_screen_input_window(last_input_screen);
  if (input_window > 0) return input_window;
  return lookup_any_visible_window();
}

// -WINDOW name: a window's name or number, else the window of that channel on the current
// server; 0 when nothing matches.
int window_named(const char *name) {
  // Tested before the lookup, so "-1" means the current window and is never searched for as a
  // name.
  if (!std::strcmp(name, "-1")) return get_window_refnum(0);
  int refnum = lookup_window(name);
  if (refnum > 0) return refnum;
  // Channels are tried last: a window whose name equals a channel's name wins.
  refnum = get_channel_window(name, from_server);
  return refnum > 0 ? refnum : 0;
}

// The whole word must be consumed as a number: "2.5" passes, while "5s" fails because strtod stops
// at the "s".
bool is_seconds(const char *word) {
  if (!word || !*word) return false;
  char *end = nullptr;
  std::strtod(word, &end);
  return end && *end == 0;
}

// Feeds text to the key bindings: "^X" is a control character, a backslash quotes the next one.
void type_keys(const char *text) {
  for (const char *p = text; p && *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    // The character after the caret is upper-cased and lowered by 64, so "^a" and "^A" both give
    // 65 - 64 = 1, and "^[" gives 91 - 64 = 27. "^?" has its own case and gives 127. A caret or
    // backslash at the very end types nothing.
    if (c == '^') {
      if (!p[1]) return;
      unsigned char next = static_cast<unsigned char>(*++p);
      if (next == '?') {
        c = 127;
      } else {
        next = static_cast<unsigned char>(std::toupper(next));
        // Anything below 64 would go negative in the subtraction: "^1" is 49. Typing stops here,
        // but the keys already fed have taken effect.
        if (next < 64 || next == 255) {
          say("Invalid key sequence: ^%c", next);
          return;
        }
        c = static_cast<unsigned char>(next - 64);
      }
    } else if (c == '\\') {
      if (!p[1]) return;
      c = static_cast<unsigned char>(*++p);
    }
    translate_user_input(c);
  }
}

}  // namespace

void echocmd(const char *, char *args, const char *) {
  // Display is forced on, so the line appears even when the surrounding command runs silently; the
  // former setting is restored afterwards.
  int old = swap_window_display(1);
  put_echo(args ? args : "");
  swap_window_display(old);
}

void xechocmd(const char *, char *args, const char *) {
  SavedOutputSettings saved;
  int window = -1;  // none chosen
  bool all = false, all_same_server = false, with_banner = false;
  // Sender and level start as those of the current context, and stay so unless -T or -L replaces
  // them.
  const char *who = get_who_from();
  int level = get_who_level();

  char *rest = skip_blanks(args);
  while (rest && rest[0] == '-') {
    char *word_end = rest;
    while (*word_end && *word_end != ' ' && *word_end != '\t') word_end++;
    int letter = std::toupper(static_cast<unsigned char>(rest[1]));
    // The second letter after the dash separates options that share a first letter: "-LI" picks
    // the line option over the level, and "-AS" limits -A to the current server.
    int third = rest[1] ? std::toupper(static_cast<unsigned char>(rest[2])) : 0;
    // strchr also finds the terminating null, hence the extra test of letter. An unknown option is
    // left unconsumed, so it and everything after it are echoed as text.
    if (!std::strchr("*-ABCEFLNRSTVWX", letter) || !letter) break;
    char *flag = next_word(&rest);
    (void)flag;
    // "--" has been consumed by now, so text that starts with a dash can follow it.
    if (letter == '-') break;
    switch (letter) {
      case '*':
      case 'A':
        all = true;
        all_same_server = third == 'S';
        break;
      case 'B':
        with_banner = true;
        break;
      case 'C':
        window = get_window_refnum(0);
        break;
      case 'E': {
        char *seconds = next_word(&rest);
        // A word that is not a number is still consumed, but leaves the expiry as it was.
        if (is_seconds(seconds)) output_expires_after = std::strtod(seconds, nullptr);
        break;
      }
      case 'F':
        do_window_notifies = 0;
        break;
      case 'L':
        if (third == 'I') {
          char *number = next_word(&rest);
          // Options act in the order given, so the window must already have been chosen, by -W, -C
          // or -V.
          if (window <= 0) {
            yell("XECHO: -LINE only works if -WIN is specified first");
            return;
          }
          WindowStru *win = get_window_by_refnum_direct(window);
          int line = number ? std::atoi(number) : 0;
          // Lines count from 0: with 24 display lines the highest is 23. An unknown window gives
          // -1, which rejects every line.
          int highest = win ? win->display_lines - 1 : -1;
          if (line < 0 || line > highest) {
            yell("XECHO: -LINE %d is out of range for window (max %d)", line, highest);
            return;
          }
          win->change_line = static_cast<int16_t>(line);
        } else {
          char *name = next_word(&rest);
          int found = name ? str_to_level(name) : -1;
          // A known level also clears the sender, so a -T meant to apply must come after it. An
          // unknown level name is consumed and ignored.
          if (found >= 0) {
            level = found;
            who = nullptr;
          }
        }
        break;
      case 'N':
        inhibit_logging = 1;
        break;
      case 'R': {
        // The remaining text goes to the terminal as it is and nothing is echoed. output_screen is
        // switched only when an earlier option chose a window that is on a screen, and is put back
        // before returning.
        int saved_output = output_screen;
        int screen = window > 0 ? get_window_screennum(window) : -1;
        if (screen >= 0) output_screen = screen;
        if (tputs_x) tputs_x(rest ? rest : "");
        if (term_flush) term_flush();
        output_screen = saved_output;
        return;
      }
      case 'S':
        // With display off the command ends here, before the display is forced on below.
        if (!get_window_display()) return;
        break;
      case 'T':
        who = next_word(&rest);
        break;
      case 'V':
        window = visual_window();
        break;
      case 'W': {
        char *name = next_word(&rest);
        window = name ? window_named(name) : 0;
        // A window that cannot be found ends the command silently rather than sending the text
        // elsewhere.
        if (window <= 0) return;
        break;
      }
      case 'X':
        display_line_mangler = 2;
        break;
    }
    rest = skip_blanks(rest);
  }

  std::string text = rest ? rest : "";
  if (with_banner) {
    const char *prefix = banner();
    // An empty banner adds nothing, not even the separating space.
    if (*prefix) text = std::string(prefix) + " " + text;
  }

  int old_display = swap_window_display(1);
  if (all) {
    // The traversal starts from 0 and leaves each window's number in cursor. This branch overrides
    // any single window chosen earlier.
    int cursor = 0;
    while (traverse_all_windows2(&cursor))
      if (!all_same_server || get_window_server(cursor) == from_server)
        echo_in(cursor, who, level, text.c_str());
  } else {
    echo_in(window > 0 ? window : get_to_window(), who, level, text.c_str());
  }
  swap_window_display(old_display);
}

void typecmd(const char *, char *args, const char *) {
  type_keys(args);
}

void xtypecmd(const char *, char *args, const char *) {
  char *rest = skip_blanks(args);
  if (rest && (rest[0] == '-' || rest[0] == '/') && rest[1] && rest[1] != ' ') {
    char *flag = next_word(&rest);
    if (std::toupper(static_cast<unsigned char>(flag[1])) != 'L') {
      say("Unknown flag -%s to XTYPE", flag + 1);
      return;
    }
    for (const char *p = rest ? rest : ""; *p;) {
      int len = 0;
      // Each code point is inserted directly, without passing through the key bindings as
      // type_keys does. A result of 0 or less ends the loop.
      int32_t cp = next_code_point2(p, &len, 1);
      if (cp <= 0) break;
      echo_commands_outside.insert(static_cast<uint32_t>(cp), nullptr);
      p += len;
    }
    return;
  }
  type_keys(rest);
}

void e_clear(const char *command, char *args, const char *) {
  // CLEAR and UNCLEAR share this handler and are told apart by the command name.
  bool unclear = command && !std::strcmp(command, "UNCLEAR");
  bool every = false;
  int visible = 0, hidden = 0, force = 1;
  char *rest = args;
  while (char *word = next_word(&rest)) {
    int letter = std::toupper(static_cast<unsigned char>(word[0] == '-' ? word[1] : word[0]));
    // Without a dash only a word starting with "A" counts, such as "ALL"; a zero letter falls
    // through to the unknown flag message.
    if (word[0] != '-' && letter != 'A') letter = 0;
    if (letter == 'A') {
      every = true;
      // Each of these flags resets both filters, so the last one wins: "-VISIBLE -HIDDEN" acts on
      // hidden windows only.
      visible = hidden = 0;
    } else if (word[0] == '-' && letter == 'V') {
      every = true;
      visible = 1;
      hidden = 0;
    } else if (word[0] == '-' && letter == 'H') {
      every = true;
      visible = 0;
      hidden = 1;
    } else if (unclear && word[0] == '-' && letter == 'N') {
      force = 0;
    } else {
      say("Unknown flag: %s", word);
    }
  }
  if (unclear) {
    if (every)
      unclear_all_windows(visible, hidden, force);
    else
      unclear_window_by_refnum(0, force);
  } else {
    if (every)
      clear_all_windows(visible, hidden);
    else
      clear_window_by_refnum(0);
  }
  update_all_windows();
}

void inputcmd(const char *command, char *args, const char *) {
  int echo = 1;
  char *rest = skip_blanks(args);
  while (rest && rest[0] == '-') {
    char *option = next_word(&rest);
    if (!my_stricmp(option, "-noecho"))
      echo = 0;
    else if (!std::strcmp(option, "--"))
      break;
    rest = skip_blanks(rest);
  }
  char *prompt = rest && *rest ? universal_next_arg_count(rest, &rest, 1, 1, 1, "\"") : nullptr;
  if (!prompt) {
    say("Usage: %s \"prompt\" { commands }", command);
    return;
  }
  const char *commands = skip_blanks(rest);
  // The same handler serves both commands; only this type tells the prompt code which one was
  // used.
  int type = command && !std::strcmp(command, "INPUT_CHAR") ? 2 : 1;
  echo_commands_outside.prompt(prompt, eval_inputlist, commands ? commands : "", type, echo);
}

void sendlinecmd(const char *, char *args, const char *) {
  int old_display = swap_window_display(1);
  // The statement may change from_server, so it is restored along with the display setting.
  int saved_server = from_server;
  parse_statement(args ? args : "", 1, nullptr);
  update_input(last_input_screen, 1);
  swap_window_display(old_display);
  from_server = saved_server;
}

void query(const char *, char *args, const char *) {
  char *rest = args;
  windowcmd_query(0, &rest);
}
