// Terminal input: bytes to code points in the console's encoding and the encoding warnings, the
// key and line prompts (a hidden answer stays off the screen and out of every record), the plain
// standard-output mode, and the control lines of an extra screen.
#include "term_input.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "hook.h"
#include "input.h"
#include "irc.h"
#include "levels.h"
#include "newio.h"
#include "output.h"
#include "panic.h"
#include "pm_test_window.h"
#include "screen.h"
#include "statement.h"
#include "vars.h"
#include "window.h"

namespace {

std::vector<std::string> said;
std::u32string typed;  // what reached the key bindings
std::vector<std::string> answers;
std::vector<std::string> run;
std::string ended;  // the reason the client was ended with
const char *console = "UTF-8";

void remember_answer(char *data, const char *answer) {
  answers.push_back(std::string(data) + ":" + answer);
}

int hook_stand_in(int, const char *, ...) {
  return 1;
}

int run_stand_in(const char *stmt, int, const char *) {
  run.emplace_back(stmt);
  return 0;
}

void type(const std::string &bytes) {
  for (unsigned char byte : bytes) translate_user_input(byte);
}

std::string input_row() {
  std::u32string cells = PmTestWindow::row_text(get_screen_lines(main_screen) - 1);
  std::string text;
  for (char32_t cp : cells) text += cp == U'.' ? ' ' : static_cast<char>(cp);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool was_said(const std::string &text) {
  for (const std::string &line : said)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Runs passes of the descriptor layer until nothing more arrives.
void pump() {
  for (int i = 0; i < 5; i++) {
    struct timeval brief = {0, 20000};
    if (do_wait(&brief) > 0) do_filedesc();
  }
}

class TermInputTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!newio_initialized()) init_newio();
    init_levels();
    init_variables_stage1();
    said.clear();
    typed.clear();
    answers.clear();
    run.clear();
    ended.clear();
    console = "UTF-8";
    saved_screen_ = output_outside.screen;
    output_outside.screen = [](const char *text) { said.emplace_back(text); };
    saved_outside_ = term_input_outside;
    term_input_outside.console_encoding = [] { return console; };
    term_input_outside.keypress = [](Key *, struct timeval, uint32_t key, int) -> Key * {
      typed += static_cast<char32_t>(key);
      return nullptr;
    };
    // The real one never returns; the stand-in lets go of the descriptor that ended instead.
    term_input_outside.end_client = [](const char *reason) {
      ended = reason;
      set_screen_fdin(main_screen, new_close_with_option(get_screen_fdin(main_screen), 0));
    };
    term_input_outside.run_line = [](const char *line) { run.emplace_back(line); };
    input_outside = {hook_stand_in, run_stand_in};
    if (main_screen == -1) create_new_screen();
    last_input_screen = main_screen;
    set_screen_columns(main_screen, 40);
    set_screen_lines(main_screen, 4);
    const char *prompt = get_string_var(INPUT_PROMPT_VAR);
    saved_prompt_ = prompt ? prompt : "";
    set_var_value(INPUT_PROMPT_VAR, nullptr, 0);
    set_input("");
  }
  void TearDown() override {
    while (get_screen_prompt_list_type(main_screen) > 0) fire_normal_prompt("");
    output_outside.screen = saved_screen_;
    term_input_outside = saved_outside_;
    input_outside = {do_hook, parse_statement};
    dumb_mode = 0;
    set_var_value(INPUT_PROMPT_VAR, saved_prompt_.empty() ? nullptr : saved_prompt_.c_str(), 0);
  }

  PmTestWindow terminal_{40, 4};

 private:
  void (*saved_screen_)(const char *) = nullptr;
  TermInputOutside saved_outside_{};
  std::string saved_prompt_;
};

TEST_F(TermInputTest, BytesBecomeCodePoints) {
  struct Case {
    const char *what;
    const char *encoding;
    std::string bytes;
    std::u32string want;
  } cases[] = {
      {"ASCII and controls", "UTF-8", "a\x01\x1b[D", U"a\x01\x1b[D"},
      {"Up and Down as the front end sends them", "UTF-8", "\x10\x0e", U"\x10\x0e"},
      {"two, three and four bytes", "UTF-8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       U"\u00e9\u20ac\U0001F600"},
      {"Latin-1 bytes", "ISO-8859-1", "\xe9\xfc", U"\u00e9\u00fc"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    typed.clear();
    console = c.encoding;
    type(c.bytes);
    EXPECT_EQ(typed, c.want);
  }
  EXPECT_TRUE(said.empty());
}

TEST_F(TermInputTest, EncodingWarnings) {
  console = "UTF-8";
  type("\xff");
  EXPECT_TRUE(was_said("Your /ENCODING CONSOLE is UTF-8 which is wrong."));
  type("a");
  EXPECT_EQ(typed, U"a");  // the bad byte was dropped, the next one is read afresh

  // UTF-8 typed at a Latin-1 console: told once, however long it goes on.
  said.clear();
  console = "ISO-8859-1";
  type("\xc3\xa9\xc3\xa9\xc3\xa9");
  int warnings = 0;
  for (const std::string &line : said)
    if (line.find("you seem to be typing UTF-8") != std::string::npos) warnings++;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(was_said("Your /ENCODING CONSOLE is ISO-8859-1 but you seem to be typing UTF-8."));
  said.clear();
  type("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
  EXPECT_FALSE(was_said("typing UTF-8"));
}

TEST_F(TermInputTest, KeyPromptTakesOneKey) {
  add_wait_prompt("Sure? ", remember_answer, "q", 2, 1);
  EXPECT_EQ(get_screen_prompt_list_type(main_screen), 2);
  EXPECT_EQ(input_row(), "Sure?");
  edit_codepoint(U'\u00e9');
  EXPECT_EQ(answers, std::vector<std::string>{"q:\xc3\xa9"});
  EXPECT_TRUE(typed.empty());
  EXPECT_EQ(get_screen_prompt_list_type(main_screen), 0);
  edit_codepoint('x');
  EXPECT_EQ(typed, U"x");
}

TEST_F(TermInputTest, LinePromptAnswersAndRestoresTheLine) {
  set_input("draft");
  add_wait_prompt("Name: ", remember_answer, "n", 1, 1);
  EXPECT_STREQ(get_input(), "");
  type_text(0, const_cast<char *>("bob"));
  EXPECT_EQ(input_row(), "Name: bob");
  send_line('\r', nullptr);
  EXPECT_EQ(answers, std::vector<std::string>{"n:bob"});
  EXPECT_TRUE(run.empty());  // the answer is not a command
  EXPECT_STREQ(get_input(), "draft");
  EXPECT_EQ(input_row(), "draft");
}

TEST_F(TermInputTest, HiddenAnswerIsNeverShownNorKept) {
  new_free(&cut_buffer);
  add_wait_prompt("Password: ", remember_answer, "p", 1, 0);
  type_text(0, const_cast<char *>("secret"));
  EXPECT_STREQ(get_input(), "secret");
  EXPECT_EQ(input_row(), "Password:");
  EXPECT_EQ(the_screen.curx, 10);

  // Erasing it does not put it where $inputctl() or a yank elsewhere would find it.
  input_clear_line(0, nullptr);
  EXPECT_EQ(cut_buffer, nullptr);
  type_text(0, const_cast<char *>("hunter2"));
  debug_input_line(0, nullptr);
  EXPECT_FALSE(was_said("hunter2"));
  EXPECT_FALSE(was_said("68 75"));  // its bytes in hexadecimal

  send_line('\r', nullptr);
  EXPECT_EQ(answers, std::vector<std::string>{"p:hunter2"});
  EXPECT_TRUE(run.empty());
  EXPECT_EQ(input_row(), "");
}

TEST_F(TermInputTest, PlainModeRunsLinesAndEndsOnEof) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int saved_fdin = get_screen_fdin(main_screen);
  set_screen_fdin(main_screen, pair[0]);
  new_open(pair[0], do_screens, kIoRead, 0, -1);
  dumb_mode = 1;

  ASSERT_EQ(write(pair[1], "/echo one\n/echo two\n", 20), 20);
  pump();
  EXPECT_EQ(run, (std::vector<std::string>{"/echo one", "/echo two"}));
  EXPECT_TRUE(typed.empty());

  close(pair[1]);
  pump();
  EXPECT_TRUE(was_said("QUEND exiting on EOF from stdin"));
  EXPECT_EQ(ended, "ZELK - EOF from stdin");
  set_screen_fdin(main_screen, saved_fdin);
}

TEST_F(TermInputTest, KeySocketBytesReachTheBindings) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int saved_fdin = get_screen_fdin(main_screen);
  set_screen_fdin(main_screen, pair[0]);
  new_open(pair[0], do_screens, kIoRead, 0, -1);

  ASSERT_EQ(write(pair[1], "hi\xc3\xa9", 4), 4);
  pump();
  EXPECT_EQ(typed, U"hi\u00e9");

  close(pair[1]);
  pump();
  EXPECT_EQ(ended, "Hey!  Where'd my controlling terminal go?");
  set_screen_fdin(main_screen, saved_fdin);
}

TEST_F(TermInputTest, ExtraScreenControlLines) {
  new_window(main_screen);  // killing a screen makes the current window current again
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  create_new_screen();
  int extra = last_input_screen;
  ASSERT_NE(extra, main_screen);
  set_screen_control(extra, pair[0]);
  new_open(pair[0], do_screens, kIoRead, 0, -1);

  ASSERT_GT(write(pair[1], "tty=/dev/pts/9\ngeom=30 100\n", 27), 0);
  pump();
  EXPECT_EQ(get_screen_lines(extra), 30);
  EXPECT_EQ(get_screen_columns(extra), 100);
  EXPECT_EQ(get_screen_alive(extra), 1);

  ASSERT_GT(write(pair[1], "version=3\n", 10), 0);
  pump();
  EXPECT_TRUE(was_said("PANELD version 3 is incompatable with this binary"));
  EXPECT_EQ(get_screen_alive(extra), 0);
  close(pair[1]);
  last_input_screen = main_screen;
  dead = 1;
  delete_all_windows();
  dead = 0;
}

}  // namespace
