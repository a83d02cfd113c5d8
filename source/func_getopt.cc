// $getopt(): switches parsed once per argument text and handed out one per call.
#include "func_getopt.h"

#include <cstring>
#include <string>

#include "compare.h"
#include "function_args.h"
#include "output.h"
#include "symbol_table.h"

namespace {

// Kinds of a switch entry.
constexpr char kWithArgument = ':';
constexpr char kNoArgument = '_';
constexpr char kUnknown = '!';
constexpr char kMissingArgument = '-';

// The parse in progress, for the whole client.
struct GetoptState {
  bool active = false;     // last_input holds the input of the parse
  std::string last_input;  // the whole input of the call that started it
  std::string switches;    // {letter, kind} pairs in the order found
  size_t swptr = 0;        // the next pair to hand out
  std::string args;        // switch arguments, each and a blank, then the other arguments
  size_t aptr = 0;         // the next unread argument
};

GetoptState state;

// What the last switch of the scan waits for.
enum class Pending { kNothing, kRequired, kOptional };

// Ends a switch that waited for an argument and got none.
void close_pending(Pending *pending) {
  if (*pending == Pending::kRequired) state.switches += kMissingArgument;
  if (*pending == Pending::kOptional) state.switches += kNoArgument;
  *pending = Pending::kNothing;
}

// Takes the argument of the switch that waits for one.
void give_pending(const char *word, Pending *pending) {
  state.args += std::string(word) + " ";
  state.switches += kWithArgument;
  *pending = Pending::kNothing;
}

// One word of letters ("-ab" for -a -b); with "b:" the letters after b are b's argument ("-bx").
void scan_letters(const char *letters, const char *known, Pending *pending) {
  for (const char *letter = letters; *letter; letter++) {
    state.switches += *letter;
    const char *entry = strchr(known, *letter);
    if (!entry) {
      state.switches += kUnknown;
    } else if (entry[1] != ':') {
      state.switches += kNoArgument;
    } else if (letter[1]) {
      give_pending(letter + 1, pending);
      return;
    } else {
      *pending = entry[2] == ':' ? Pending::kOptional : Pending::kRequired;
      return;
    }
  }
}

// "-a -b x -c y z" with "ab:c": switches "a_b:c_", args "x y z ".
void scan_arguments(char *rest, const char *known) {
  std::string others;
  Pending pending = Pending::kNothing;
  for (char *word; (word = next_func_qword(&rest));) {
    if (word[0] != '-') {
      if (pending != Pending::kNothing)
        give_pending(word, &pending);
      else
        others += std::string(word) + " ";
    } else if (!word[1]) {  // a lone "-" is dropped
      close_pending(&pending);
    } else if (word[1] == '-') {
      // "--" ends the switches: what follows it is all other arguments. A blank keeps the text
      // glued to the dashes ("--x y") apart from the next word.
      others += word + 2;
      if (word[2] && *nonull(rest)) others += ' ';
      others += nonull(rest);
      break;
    } else if (pending != Pending::kNothing) {
      give_pending(word, &pending);
    } else {
      scan_letters(word + 1, known, &pending);
    }
  }
  close_pending(&pending);
  state.args += others;
}

// Hands out the entry at swptr, or ends the parse when none is left.
char *next_switch(const char *varopt, const char *vararg) {
  if (state.swptr >= state.switches.size()) {
    add_var_alias(varopt, "", 0);
    add_var_alias(vararg, state.args.c_str() + state.aptr, 0);
    state = GetoptState();
    return func_empty();
  }
  char letter[2] = {state.switches[state.swptr], '\0'};
  char kind = state.switches[state.swptr + 1];
  state.swptr += 2;
  add_var_alias(varopt, letter, 0);
  switch (kind) {
    case kWithArgument: {
      const char *start = skip_spaces(state.args.c_str() + state.aptr);
      size_t length = strcspn(start, " \t");
      add_var_alias(vararg, std::string(start, length).c_str(), 0);
      state.aptr = skip_spaces(start + length) - state.args.c_str();
      return func_result(letter);
    }
    case kNoArgument:
      add_var_alias(vararg, "", 0);
      return func_result(letter);
    case kUnknown:
    case kMissingArgument:
      add_var_alias(vararg, "", 0);
      return func_result(kind == kUnknown ? "!" : "-");
    default:
      yell("*** getopt switch broken: %s", letter);
      return func_empty();
  }
}

}  // namespace

char *function_getopt(char *input) {
  bool fresh = !state.active || state.last_input != input;
  if (fresh) {
    state = GetoptState();
    state.active = true;
    state.last_input = input;
  }
  char *varopt = next_func_word(&input);
  char *vararg = next_func_word(&input);
  char *known = next_func_qword(&input);
  if (!known) return func_empty();
  if (fresh) scan_arguments(input, known);
  return next_switch(varopt, vararg);
}
