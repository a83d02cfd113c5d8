// The input line: typed keys (through the default key bindings) and the text, cursor and
// statement they give, the buffer limit, horizontal scrolling and the prompt as the grid of the
// headless front end shows them, the cut buffer and $inputctl(), and the hand-over of a line.
#include "input.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "hook.h"
#include "irc.h"
#include "keys.h"
#include "levels.h"
#include "pm_test_window.h"
#include "screen.h"
#include "statement.h"
#include "term_input.h"
#include "vars.h"

namespace {

// Feeds raw key bytes to translate_user_input() and checks the text, the cursor and the drawn row
// that result. Two functions put into input_outside record what Enter does: the hook's text goes
// to hooked, a statement that is run goes to ran as a Ran, and hook_answer decides whether a line
// offered to the hook is run at all. The row is read back from an 80 by 6 PmTestWindow. Screen and
// key bindings are made once per process, while text, cut buffer and records are reset before each
// test.
struct Ran {
  std::string line;
  int interactive;
};
std::vector<Ran> ran;
std::vector<std::string> hooked;
int hook_answer = 1;  // what the INPUT hook stand-in returns

// Formats as printf does, cutting the text at 1023 bytes. Other hooks get the same answer but are
// not recorded.
int hook_stand_in(int which, const char *format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (which == kHookInput) hooked.emplace_back(text);
  return hook_answer;
}

int run_stand_in(const char *stmt, int interactive, const char *) {
  ran.push_back({stmt, interactive});
  system_exception = 1;  // a script that asked to be abandoned must not outlive the line
  return 0;
}

void type(const std::string &bytes) {
  // The bytes go through unsigned char so that 0xc3 arrives as 195 and not as a negative number.
  for (unsigned char byte : bytes) translate_user_input(byte);
}

// The input row of the grid as UTF-8, trailing blanks dropped.
std::string input_row() {
  // The input line is the bottom row of the screen.
  std::u32string cells = PmTestWindow::row_text(get_screen_lines(main_screen) - 1);
  std::string text;
  for (char32_t cp : cells) {
    char buf[8];
    // A '.' in the grid text is taken for a blank cell, so a typed full stop would not show up in
    // the result.
    ucs_to_utf8(cp == U'.' ? ' ' : static_cast<int>(cp), buf, sizeof buf);
    text += buf;
  }
  // On an all-blank row find_last_not_of() gives npos, and adding 1 wraps to 0, so the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class InputLineTest : public testing::Test {
 protected:
  void SetUp() override {
    init_levels();
    init_variables_stage1();
    // The flag is static because the bindings stay for the whole run, while SetUp runs before each
    // test.
    static bool bound = false;
    if (!bound) {
      init_binds();
      init_keys();
      bound = true;
    }
    // A main_screen of -1 means that no screen exists yet. Later tests reuse the first one.
    if (main_screen == -1) create_new_screen();
    last_input_screen = main_screen;
    set_screen_columns(main_screen, 80);
    set_screen_lines(main_screen, 6);
    // Prompt and indicators would take up columns and shift the expected positions, so they are
    // unset here.
    for (int i = 0; i < 3; i++) {
      const char *value = get_string_var(kShown[i]);
      saved_[i] = value ? value : "";
      set_var_value(kShown[i], nullptr, 0);
    }
    new_free(&cut_buffer);
    set_input("");
    input_outside = {hook_stand_in, run_stand_in};
    // Fixes the encoding, so that "\xc3\xa9" is read as one letter whatever the locale of the
    // machine.
    term_input_outside.console_encoding = [] { return "UTF-8"; };
    ran.clear();
    hooked.clear();
    hook_answer = 1;
  }
  void TearDown() override {
    input_outside = {do_hook, parse_statement};
    term_input_outside = saved_outside_;
    // Unset and empty settings are both saved as "", and both go back as null.
    for (int i = 0; i < 3; i++)
      set_var_value(kShown[i], saved_[i].empty() ? nullptr : saved_[i].c_str(), 0);
  }

  // The settings drawn on the row, unset for the tests and put back afterwards.
  static constexpr int kShown[3] = {INPUT_PROMPT_VAR, INPUT_INDICATOR_LEFT_VAR,
                                    INPUT_INDICATOR_RIGHT_VAR};
  std::string saved_[3];
  // Copied when the fixture is constructed, which is before SetUp replaces the encoding function.
  TermInputOutside saved_outside_ = term_input_outside;

  // As a member, the window exists before SetUp and until after TearDown, so drawing in either has
  // a grid.
  PmTestWindow terminal_{80, 6};
};

TEST_F(InputLineTest, TypedKeysEditTheLine) {
  // The cursor counts characters, not bytes: five bytes of "\xc3\xa9t\xc3\xa9" give 3. Some
  // literals are split after \x1b because a hex escape swallows following hex digits, so "\x1bd"
  // would not be ESC and d.
  struct Case {
    const char *what;
    std::string typed;
    const char *text;
    int cursor;
  } cases[] = {
      {"plain letters", "hello", "hello", 5},
      {"an attribute toggle", "ab\x02", "ab\x02", 3},
      {"insert at the start", "abc\x01x", "xabc", 1},
      {"backspace", "abc\x08", "ab", 2},
      {"delete under the cursor", "abc\x01\x04", "bc", 0},
      {"left arrow then insert", "abc\x1b[D\x1b[DX", "aXbc", 2},
      {"right arrow at the end does nothing", "ab\x1b[C", "ab", 2},
      {"backward word",
       "abc def\x1b"
       "bX",
       "abc Xdef", 5},
      {"forward word",
       "abc def\x01\x1b"
       "fX",
       "abc Xdef", 5},
      {"delete previous word", "abc def\x1bh", "abc ", 4},
      {"delete next word",
       "abc def\x01\x1b"
       "d",
       "def", 0},
      {"erase to end", "abc def\x1b[D\x1b[D\x0b", "abc d", 5},
      {"erase line then yank", "abc\x15\x19", "abc", 3},
      {"quoted control key", "ab\x11\x01", "ab\x01", 3},
      {"UTF-8 letter", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", 3},
      {"combining mark joins its letter", "ae\xcc\x81\x08", "a", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    set_input("");
    type(c.typed);
    EXPECT_EQ(get_input(), std::string(c.text));
    EXPECT_EQ(cursor_position(main_screen), c.cursor);
  }
  EXPECT_TRUE(ran.empty());
}

// The hook sees every line first, without the key that ended it. An answer of 0 keeps it from
// running, yet the input is emptied in both cases.
TEST_F(InputLineTest, EnterOffersTheLineToTheHookThenRunsIt) {
  struct Case {
    const char *what;
    std::string typed;
    int hook;
    std::vector<std::string> run;
  } cases[] = {
      {"carriage return", "/echo hi\r", 1, {"/echo hi"}},
      {"line feed", "hello there\n", 1, {"hello there"}},
      {"the hook takes the line", "/quit\r", 0, {}},
      {"an empty line still runs", "\r", 1, {""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ran.clear();
    hooked.clear();
    hook_answer = c.hook;
    // The run function sets this to 1, and handling the line has to bring it back to 0, as checked
    // below.
    system_exception = 0;
    type(c.typed);
    std::vector<std::string> lines;
    for (const Ran &r : ran) {
      lines.push_back(r.line);
      EXPECT_EQ(r.interactive, 1);
    }
    EXPECT_EQ(lines, c.run);
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_EQ(hooked[0], c.typed.substr(0, c.typed.size() - 1));
    EXPECT_EQ(system_exception, 0);
    EXPECT_STREQ(get_input(), "");
    EXPECT_EQ(input_row(), "");
  }
}

// The limit is in bytes. With one byte left, a two-byte letter is refused whole instead of being
// split, and a one-byte letter still fits.
TEST_F(InputLineTest, TextStopsAtTheBufferSize) {
  std::string full(kInputTextMax - 1, 'a');
  set_input(full.c_str());
  type("\xc3\xa9");  // two bytes do not fit into one
  EXPECT_EQ(std::string(get_input()), full);
  type("b");
  EXPECT_EQ(std::string(get_input()), full + "b");
  type("c");
  EXPECT_EQ(std::string(get_input()), full + "b");

  std::string longer(600, 'z');
  set_input(longer.c_str());
  EXPECT_EQ(std::string(get_input()).size(), static_cast<size_t>(kInputTextMax));
}

TEST_F(InputLineTest, LongLineScrollsAndBeginningOfLineShowsItsStart) {
  std::string text;
  // Cycling through the alphabet makes a shifted view visible in the comparison.
  for (int i = 0; i < 75; i++) text += static_cast<char>('a' + i % 26);
  type(text);
  // Past column 70 the view jumps: the cursor stands at least 10 columns from the left edge.
  std::string shown = input_row();
  EXPECT_EQ(shown, text.substr(60));
  EXPECT_EQ(the_screen.curx, 75 - 60);
  EXPECT_GE(the_screen.curx, 10);

  // Ctrl-A goes to the start, and 75 characters fit into 80 columns, so the whole text shows.
  type("\x01");
  EXPECT_EQ(input_row(), text);
  EXPECT_EQ(the_screen.curx, 0);
}

TEST_F(InputLineTest, IndicatorsMarkHiddenText) {
  set_var_value(INPUT_INDICATOR_LEFT_VAR, "<", 0);
  set_var_value(INPUT_INDICATOR_RIGHT_VAR, ">", 0);
  // 100 characters cannot fit into 80 columns: text is hidden on the left with the cursor at the
  // end, and on the right with it at the start.
  std::string text(100, 'x');
  type(text);
  EXPECT_EQ(input_row().substr(0, 1), "<");
  type("\x01");
  std::string shown = input_row();
  EXPECT_EQ(shown.size(), 80u);
  EXPECT_EQ(shown.back(), '>');
}

TEST_F(InputLineTest, PromptFollowsTheSetting) {
  type("abc");
  // No key follows: setting the variable must redraw the row by itself. The prompt takes 4
  // columns, so the cursor moves from 3 to 7.
  set_var_value(INPUT_PROMPT_VAR, "Go> ", 0);
  EXPECT_EQ(input_row(), "Go> abc");
  EXPECT_EQ(the_screen.curx, 7);
  set_var_value(INPUT_PROMPT_VAR, nullptr, 0);
  EXPECT_EQ(input_row(), "abc");
  EXPECT_STREQ(input_prompt, "");
}

TEST_F(InputLineTest, CutBufferAndInputctl) {
  // The function gets a writable copy of its arguments, and both that copy and the result are
  // freed after the text is taken.
  auto inputctl = [](const char *args) {
    char *copy = nullptr;
    malloc_strcpy(&copy, args);
    char *result = function_inputctl(copy);
    std::string text = result;
    new_free(&result);
    new_free(&copy);
    return text;
  };
  EXPECT_EQ(inputctl("GET CUTBUFFER"), "");

  // ESC h deletes the word before the cursor into the cut buffer, and Ctrl-Y below puts it back.
  type("abc def\x1bh");
  EXPECT_STREQ(get_input(), "abc ");
  EXPECT_EQ(inputctl("get cut"), "def");
  type("\x19");
  EXPECT_STREQ(get_input(), "abc def");
  EXPECT_EQ(cursor_position(main_screen), 7);

  // Verb and item may be shortened to one letter. The rest of the line, blanks included, is the
  // new text and also the reply.
  EXPECT_EQ(inputctl("S C new text"), "new text");
  EXPECT_STREQ(cut_buffer, "new text");
  EXPECT_EQ(inputctl("GETX CUTBUFFER"), "");
  EXPECT_EQ(inputctl(""), "");
}

}  // namespace
