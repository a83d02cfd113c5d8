// The output and input commands: where ECHO and XECHO lines land (each window's display list),
// the XECHO flags and their refusals, raw output on the grid, TYPE and XTYPE key feeding, the
// INPUT prompts, SENDLINE, and the CLEAR flag check.
#include "echo_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "commands.h"
#include "display_line.h"
#include "display_list.h"
#include "dstring.h"
#include "input.h"
#include "irc.h"
#include "lastlog.h"
#include "levels.h"
#include "output.h"
#include "output_context.h"
#include "pm_test_window.h"
#include "screen.h"
#include "server.h"
#include "sessionlog.h"
#include "term_input.h"
#include "vars.h"
#include "window.h"

namespace {

// Both strings sit at namespace scope because the lambdas that fill them in SetUp() capture
// nothing. They outlive each test object, so SetUp() clears them together with prompts.
std::u32string typed;     // what reached the key bindings
std::u32string inserted;  // what went straight into the input line

// Keeps std::string copies of the prompt and its data: run() frees the argument buffer as soon as
// the handler returns, while answer() uses the record later.
struct Prompt {
  std::string prompt;
  void (*func)(char *data, const char *answer);
  std::string data;
  int type;
  int echo;
};
std::vector<Prompt> prompts;

// Answers a recorded prompt as the prompt layer does: with a writable copy of its data.
void answer(const Prompt &p, const char *text) {
  char *data = nullptr;
  malloc_strcpy(&data, p.data.c_str());
  p.func(data, text);
  new_free(&data);
}

// Takes an internal refnum, which must name an existing window because the result is used
// unchecked. The walk stops before display_ip, so a list whose top is display_ip gives an empty
// vector.
std::vector<std::string> lines_of(int refnum) {
  std::vector<std::string> lines;
  WindowStru *w = get_window_by_refnum_direct(refnum);
  for (DisplayStru *line = w->top_of_scrollback; line != w->display_ip; line = line->next) {
    char *plain = normalized_string_to_plain_text(line->line);
    lines.emplace_back(plain);
    new_free(&plain);
  }
  return lines;
}

// Runs a command handler on a writable copy of its arguments.
void run(void (*handler)(const char *, char *, const char *), const char *command,
         const char *args) {
  // The handlers take a non-const char * and the tests pass literals, hence the copy. It is freed
  // right after the call, so nothing may keep a pointer into it.
  char *copy = nullptr;
  malloc_strcpy(&copy, args);
  handler(command, copy, nullptr);
  new_free(&copy);
}

class EchoCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    init_levels();
    init_variables_stage1();
    // gtest builds a new fixture object for each test, but init_commands() should run once per
    // process, so the flag is static.
    static bool registered = false;
    if (!registered) init_commands();
    registered = true;
    // Lines that say() prints come without a banner here; the setting goes back afterwards.
    const char *banner = get_string_var(BANNER_VAR);
    // Copied before the variable is changed, so the saved text does not depend on the old pointer
    // staying valid. A null banner is stored as an empty string, which TearDown() turns back into
    // null.
    saved_banner_ = banner ? banner : "";
    set_var_value(BANNER_VAR, nullptr, 0);
    dumb_mode = 0;
    saved_outside_ = term_input_outside;
    term_input_outside.console_encoding = [] { return "UTF-8"; };
    term_input_outside.keypress = [](Key *, struct timeval, uint32_t key, int) -> Key * {
      typed += static_cast<char32_t>(key);
      return nullptr;
    };
    echo_commands_outside.prompt = [](const char *prompt, void (*func)(char *, const char *),
                                      const char *data, int type, int echo) {
      prompts.push_back({prompt, func, data, type, echo});
    };
    echo_commands_outside.insert = [](uint32_t key, char *) {
      inserted += static_cast<char32_t>(key);
    };
    typed.clear();
    inserted.clear();
    prompts.clear();
    context_ = MESSAGE_FROM(nullptr, LEVEL_OTHER);
    // Hidden windows keep their display lists like shown ones, and no screen is made: a screen
    // would outlive this suite and leave a real prompt waiting for the later ones. The first
    // window takes every level, so the router sends unaimed output there; it is also the current
    // one.
    first_ = new_window(-1);
    second_ = new_window(-1);
    make_window_current_by_refnum(first_);
    // Output that no context aims goes to a window of the current server.
    saved_server_ = from_server;
    // The two windows get different server numbers so that XECHO -AS has something to tell apart:
    // with from_server at 0 it should reach first_ and not second_.
    set_window_server(first_, 0);
    set_window_server(second_, 1);
    from_server = 0;
  }
  void TearDown() override {
    // The token must be the one MESSAGE_FROM() returned in SetUp(). The context is popped while
    // the windows still exist.
    pop_message_from(context_);
    dead = 1;
    delete_all_windows();
    dead = 0;
    term_input_outside = saved_outside_;
    echo_commands_outside = {add_wait_prompt, input_add_character};
    from_server = saved_server_;
    set_var_value(BANNER_VAR, saved_banner_.empty() ? nullptr : saved_banner_.c_str(), 0);
  }

  // The user refnum of a window as XECHO -W names it.
  static std::string number(int refnum) { return std::to_string(get_window_user_refnum(refnum)); }

  // As a member it is constructed before SetUp() and destroyed after TearDown(), so the terminal
  // is there for the whole life of the windows.
  PmTestWindow terminal_{60, 20};
  int context_ = -1;
  int first_ = -1, second_ = -1;
  int saved_server_ = -2;
  std::string saved_banner_;
  TermInputOutside saved_outside_{};
};

TEST_F(EchoCommandsTest, XechoChoosesTheWindows) {
  // SetUp() removed the banner. With one set, the -BANNER case can show it, and the other cases
  // prove that plain XECHO text goes without it.
  set_var_value(BANNER_VAR, "***", 0);
  struct Case {
    const char *what;
    std::string args;
    std::vector<std::string> first, second;
  } cases[] = {
      {"no flag: the caller's context", "plain", {"plain"}, {}},
      {"-CURRENT", "-c cur", {"cur"}, {}},
      {"-WINDOW by number", "-W " + number(second_) + " there", {}, {"there"}},
      {"-WINDOW -1 is the current one", "-WIN -1 here", {"here"}, {}},
      {"-WINDOW that names nothing", "-W nosuch lost", {}, {}},
      {"-ALL", "-ALL both", {"both"}, {"both"}},
      {"-* is -ALL", "-* star", {"star"}, {"star"}},
      {"-AS: the current server's windows", "-AS server one", {"server one"}, {}},
      {"-BANNER", "-B hello", {"*** hello"}, {}},
      {"-- ends the flags", "-- -W not a flag", {"-W not a flag"}, {}},
      {"an unknown letter starts the text", "-Q text", {"-Q text"}, {}},
      {"-VISUAL", "-V seen", {"seen"}, {}},
      {"-SAY with the display on", "-S said", {"said"}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists are emptied for each case, so a line that lands in the wrong window fails that
    // case and does not leak into the next.
    flush_scrollback(first_, 1);
    flush_scrollback(second_, 1);
    run(xechocmd, "XECHO", c.args.c_str());
    EXPECT_EQ(lines_of(first_), c.first);
    EXPECT_EQ(lines_of(second_), c.second);
  }
}

TEST_F(EchoCommandsTest, XechoPutsItsSettingsBack) {
  // With the display off, -S text is dropped, while ECHO and XECHO without -S still show. The
  // display must read 0 again afterwards: a command may switch it on for its own line but has to
  // put it back.
  int display = swap_window_display(0);
  run(xechocmd, "XECHO", "-S hidden");
  EXPECT_TRUE(lines_of(first_).empty());
  run(echocmd, "ECHO", "echo shows anyway");
  run(xechocmd, "XECHO", "-F -N -E 5 -X shown");
  EXPECT_EQ(lines_of(first_), (std::vector<std::string>{"echo shows anyway", "shown"}));
  EXPECT_EQ(get_window_display(), 0);
  swap_window_display(display);
  // These are process-wide settings. Each must be back at its resting value after the XECHO with
  // four flags, or it would affect later output.
  EXPECT_EQ(do_window_notifies, 1);
  EXPECT_EQ(inhibit_logging, 0);
  EXPECT_EQ(output_expires_after, 0.0);
  EXPECT_EQ(display_line_mangler, 0);
}

TEST_F(EchoCommandsTest, XechoLineReplacesABodyRow) {
  // Reads first_ even when the arguments aim at second_, because the complaints about -LINE are
  // expected in the current window.
  auto seen = [&](const char *args) {
    flush_scrollback(first_, 1);
    run(xechocmd, "XECHO", args);
    return lines_of(first_);
  };
  int rows = get_window_by_refnum_direct(second_)->display_lines;
  // Two rows are needed so that "one" and "two" both fit and row 0 is still the first entry in the
  // list. Valid rows run from 0 to rows - 1: with 10 rows, 13 is refused and the message gives 9
  // as the maximum.
  ASSERT_GE(rows, 2);
  std::string w = "-W " + number(second_);

  run(xechocmd, "XECHO", (w + " one").c_str());
  run(xechocmd, "XECHO", (w + " two").c_str());
  run(xechocmd, "XECHO", (w + " -LINE 0 replaced").c_str());
  std::vector<std::string> lines = lines_of(second_);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "replaced");

  std::string out_of_range = "XECHO: -LINE " + std::to_string(rows + 3) +
                             " is out of range for window (max " + std::to_string(rows - 1) + ")";
  EXPECT_EQ(seen((w + " -LINE " + std::to_string(rows + 3) + " x").c_str()),
            (std::vector<std::string>{out_of_range}));
  EXPECT_EQ(seen("-LINE 0 x"),
            (std::vector<std::string>{"XECHO: -LINE only works if -WIN is specified first"}));
}

TEST_F(EchoCommandsTest, XechoRawWritesToTheTerminal) {
  // The cursor position decides where raw text lands: from column 3, the six characters of "zz
  // top" fill columns 3 to 8. The display list stays empty because raw output is not recorded
  // there.
  term_gotoxy(3, 0);
  run(xechocmd, "XECHO", "-RAW zz top");
  std::u32string row = PmTestWindow::row_text(0);
  EXPECT_EQ(row.substr(3, 6), U"zz top");
  EXPECT_TRUE(lines_of(first_).empty());
}

// A caret and a letter of either case make one control code, so "x^b" gives x and 0x02. Keys go
// out as they are parsed: "a^1b" has already typed a when ^1 is refused, and b is never sent.
TEST_F(EchoCommandsTest, TypeFeedsKeys) {
  struct Case {
    const char *what;
    void (*handler)(const char *, char *, const char *);
    const char *args;
    std::u32string keys;
    const char *said;  // the complaint in the current window, or null
  } cases[] = {
      {"control letter", typecmd, "^A", U"\x01", nullptr},
      {"lower case control letter", typecmd, "x^b", U"x\x02", nullptr},
      {"delete", typecmd, "^?", U"\x7f", nullptr},
      {"escape and bracket", typecmd, "^[[D", U"\x1b[D", nullptr},
      {"backslash quotes", typecmd, "a\\^b", U"a^b", nullptr},
      {"trailing caret ends", typecmd, "ab^", U"ab", nullptr},
      {"a digit is no control key", typecmd, "a^1b", U"a", "Invalid key sequence: ^1"},
      {"XTYPE without flag", xtypecmd, "hi^M", U"hi\r", nullptr},
      {"XTYPE lone dash is text", xtypecmd, "- x", U"- x", nullptr},
      {"XTYPE unknown flag", xtypecmd, "-Q x", U"", "Unknown flag -Q to XTYPE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    typed.clear();
    flush_scrollback(first_, 1);
    // The name is TYPE even for xtypecmd, yet its complaint is expected to say XTYPE, so that text
    // must not come from the command argument.
    run(c.handler, "TYPE", c.args);
    EXPECT_EQ(typed, c.keys);
    std::vector<std::string> said = lines_of(first_);
    if (c.said) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    } else {
      EXPECT_TRUE(said.empty());
    }
  }
}

TEST_F(EchoCommandsTest, XtypeLiteralBypassesTheBindings) {
  // The two bytes c3 a9 are one UTF-8 character and must arrive as a single code point, while ^A
  // stays two plain characters. The caret also ends the \xa9 escape; a hex digit there would be
  // read as part of it.
  run(xtypecmd, "XTYPE", "-LITERAL h\xc3\xa9^A");
  EXPECT_EQ(inserted, U"h\u00e9^A");
  EXPECT_TRUE(typed.empty());
}

TEST_F(EchoCommandsTest, InputAsksThenRunsTheCommands) {
  run(inputcmd, "INPUT", "");
  EXPECT_EQ(lines_of(first_), (std::vector<std::string>{"Usage: INPUT \"prompt\" { commands }"}));
  EXPECT_TRUE(prompts.empty());
  flush_scrollback(first_, 1);

  run(inputcmd, "INPUT", "\"Your name? \"   echo hello $0");
  // One handler serves both names: INPUT_CHAR records type 2 where INPUT records 1. Flags match in
  // either case, and -- lets a prompt such as -x begin with a dash.
  run(inputcmd, "INPUT_CHAR", "-noecho -other -- \"Sure? \" echo got $*");
  run(inputcmd, "INPUT", "-NoEcho -- -x");
  ASSERT_EQ(prompts.size(), 3u);
  struct Want {
    const char *prompt, *commands;
    int type, echo;
  } want[] = {
      {"Your name? ", "echo hello $0", 1, 1},
      {"Sure? ", "echo got $*", 2, 0},
      {"-x", "", 1, 0},
  };
  for (size_t i = 0; i < prompts.size(); i++) {
    SCOPED_TRACE(want[i].prompt);
    EXPECT_EQ(prompts[i].prompt, want[i].prompt);
    EXPECT_EQ(prompts[i].data, want[i].commands);
    EXPECT_EQ(prompts[i].type, want[i].type);
    EXPECT_EQ(prompts[i].echo, want[i].echo);
  }
  // The stored commands run when the answer arrives, with the answer as their arguments: "echo
  // hello $0" and bob give "hello bob".
  answer(prompts[0], "bob");
  answer(prompts[1], "y");
  EXPECT_EQ(lines_of(first_), (std::vector<std::string>{"hello bob", "got y"}));
}

TEST_F(EchoCommandsTest, SendlineRunsAsTyped) {
  // ECHO shows its text even with the display off, so the line proves that the command ran, and
  // the check for 0 that the setting was left alone.
  int display = swap_window_display(0);
  run(sendlinecmd, "SENDLINE", "/echo typed");
  EXPECT_EQ(get_window_display(), 0);
  swap_window_display(display);
  EXPECT_EQ(lines_of(first_), (std::vector<std::string>{"typed"}));
}

TEST_F(EchoCommandsTest, ClearSaysWhatItDoesNotKnow) {
  run(e_clear, "CLEAR", "-QUICK");
  EXPECT_EQ(lines_of(first_), (std::vector<std::string>{"Unknown flag: -QUICK"}));
  run(e_clear, "CLEAR", "-ALL");
  run(e_clear, "UNCLEAR", "-ALL -NOFORCE");
  run(e_clear, "CLEAR", "-NOFORCE");
  // Compares the newest line alone, so the result does not depend on what the earlier clears left
  // in the list.
  EXPECT_EQ(lines_of(first_).back(), "Unknown flag: -NOFORCE");
}

}  // namespace
