// The values of the status expandos, and server texts staying text when the status line is
// expanded as script.
#include "status_expandos.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "alloc.h"
#include "channels.h"
#include "display_line.h"
#include "dstring.h"
#include "isupport.h"
#include "pm_test_window.h"
#include "server.h"
#include "server_session.h"
#include "status.h"
#include "status_test_defaults.h"
#include "window_test_screen.h"

namespace {

// Checks the text that status expandos produce on a window. The fixture makes one server and two
// windows and binds the server to the current window only, so a case can pick a window with or
// without a server. The table test prepares some state, builds a template once through shown() and
// compares the plain text, with the fixture set up and torn down around its cases so that no state
// passes between them. The last test instead lets the real status bar be drawn and reads its row
// from the headless grid.
class StatusExpandosTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    permit_status_update(1);
    saved_connected_ = connected_to_server;
    // The count decides whether a plain %S names the server: with 0 the cases below expect the
    // name, with 1 they expect nothing. It is a global, so TearDown puts the saved value back.
    connected_to_server = 0;
    set(STATUS_NO_REPEAT_VAR, "ON");
    server_ = str_to_newserv("irc.example.net");
    std::vector<int> made = make_windows(2);
    other_ = made[0];  // the window split off first; not the input window
    current_ = made[1];
    // The other window stays without a server on purpose; the "no server" case reads "No Server
    // Unknown Unknown" from it.
    set_window_server(current_, server_);
  }
  void TearDown() override {
    // Channels go first, while the server they were added under still exists; the windows go next
    // and the server list after them. The server indices are then reset, because the list they
    // pointed into is gone.
    remove_channel(nullptr, 0);
    restore_status_variables();
    WindowScreenTest::TearDown();
    destroy_server_list();
    from_server = primary_server = -2;
    connected_to_server = saved_connected_;
  }

  // A null value unsets the variable, which the SSL_OFF and STATUS_VOICE cases use to show that
  // the expando then gives nothing.
  static void set(int var, const char *value) { set_var_value(var, value, 0); }

  // The template built once on the window, as plain text without the blank fill.
  static std::string shown(int window, const std::string &tmpl) {
    // The function takes one writable string, the window's refnum and then the template, for
    // example "2 %N".
    std::string input = std::to_string(win(window)->user_refnum) + " " + tmpl;
    char *line = function_status_oneoff(input.data());
    char *text = normalized_string_to_plain_text(line);
    std::string out = text;
    // Both strings belong to the caller. The text is copied into out first, so both can be
    // released before the return.
    new_free(&text);
    new_free(&line);
    // On an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty. Trimming relies on STATUS_NO_REPEAT being ON, which makes the fill blank instead of a
    // repeated last character. Trailing blanks of the expando itself are lost too, so many
    // templates end in a bracket.
    return out.substr(0, out.find_last_not_of(' ') + 1);
  }

  // Public: the cases' set-up functions reach them through the fixture.
 public:
  // Joins the channel as "me" (the current window takes it), listed with the NAMES word of our
  // own nick ("@me", "+me", ...), with the modes applied.
  void join(const char *channel, const char *own_word, const char *modes = nullptr) {
    // The nickname must be known before the NAMES word is added, so that "me" in "@me" is our own
    // nick.
    accept_server_nickname(server_, "me");
    from_server = server_;
    add_channel(channel, server_);
    add_to_channel(channel, own_word, server_, 0, 0, 0, 0);
    // Modes come last because a change such as "+o me" names a member who must already be on the
    // channel.
    if (modes) update_channel_mode(channel, modes);
  }

  int server_ = -2;
  int current_ = -1;
  int other_ = -1;

 private:
  int saved_connected_ = 0;
};

TEST_F(StatusExpandosTest, Values) {
  struct Case {
    const char *description;
    std::function<void(StatusExpandosTest &)> setup;
    // Chooses between the input window with its server and the other window, which has neither.
    bool on_current;
    const char *tmpl;
    const char *want;
  };
  auto user_vars = [](StatusExpandosTest &) {
    set(STATUS_USER_VAR, "u");
    set(STATUS_USER1_VAR, "one");
    set(STATUS_USER20_VAR, "twenty");
  };
  // A null setup means the fixture's state is enough. Brackets around a template make an empty
  // result visible as "[]". The number in braces selects another map of the same expando: %{2}0
  // gives the "twenty" of STATUS_USER20_VAR, while plain %0 gives the "u" of STATUS_USER_VAR.
  // Channel modes come out sorted whatever order they were set in: "+tnlk 5 sesame" is shown as
  // "+klnt sesame 5", the key ahead of the limit, and only map 0 shows the two arguments.
  const Case cases[] = {
      {"U and 0, X and 1 are the same variables", user_vars, true, "%U%0%X%1", "uuoneone"},
      {"maps 0 and 1 only on the input window", user_vars, false, "[%U%0%{2}0]", "[twenty]"},
      {"version on the input window", nullptr, true, "%V", "ZELK5-3.0.3"},
      {"no version elsewhere", nullptr, false, "[%V]", "[]"},
      {"window mark with two windows", nullptr, true, "%W", "^^^^^^^^"},
      {"window mark only on the input window", nullptr, false, "[%W%{2}W]", "[^^^^^^^^]"},
      {"server's first alternate name",
       [](StatusExpandosTest &t) { reset_server_altnames(t.server_, "alt"); }, true, "%S%{1}S",
       " (alt) (alt)"},
      {"server's own name", nullptr, true, "%{4}S", " (irc.example.net)"},
      {"one server: only map 2 names it", [](StatusExpandosTest &) { connected_to_server = 1; },
       true, "[%S|%{2}S]", "[| (irc.example.net)]"},
      {"no server", nullptr, false, "%S %{5}S %G", "No Server Unknown Unknown"},
      {"network token",
       [](StatusExpandosTest &t) { set_server_005(t.server_, "NETWORK", "ExampleNet"); }, true,
       "%G", "ExampleNet"},
      {"nickname before registration", nullptr, true, "%N", "<not registered yet>"},
      {"nickname", [](StatusExpandosTest &t) { accept_server_nickname(t.server_, "alice"); }, true,
       "%N", "alice"},
      {"user modes and operator", [](StatusExpandosTest &t) { update_user_mode(t.server_, "+o"); },
       true, "%*%#", "* (+o)"},
      {"away", [](StatusExpandosTest &t) { set_server_away_message(t.server_, "lunch"); }, true,
       "%A", " (Away)"},
      {"plain connection", nullptr, true, "%|", "*RAW*"},
      {"plain connection, SSL_OFF unset",
       [](StatusExpandosTest &) { set(STATUS_SSL_OFF_VAR, nullptr); }, true, "[%|]", "[]"},
      {"refnums of a named window",
       [](StatusExpandosTest &t) { malloc_strcpy(&win(t.current_)->name, "chat"); }, true,
       "%R %{1}R", "chat 2"},
      {"held lines: 27 beyond with interval 10",
       [](StatusExpandosTest &t) {
         win(t.current_)->hold_interval = 10;
         // The distance is set relative to the window's height, so the excess is 27 for a window
         // of any size. %B rounds it down to a multiple of the interval: 27 with interval 10 gives
         // 20.
         win(t.current_)->holding_distance_from_display_ip = win(t.current_)->display_lines + 27;
       },
       true, "%B%H", "20 Held:"},
      {"held lines: 9 beyond with interval 10",
       [](StatusExpandosTest &t) {
         win(t.current_)->hold_interval = 10;
         // 9 rounds down to 0 with interval 10, and a zero count is shown as nothing.
         win(t.current_)->holding_distance_from_display_ip = win(t.current_)->display_lines + 9;
       },
       true, "[%B]", "[]"},
      {"scrolled back 50 lines of 300",
       [](StatusExpandosTest &t) {
         // The scrolled-back state is written straight into the fields. The total shown is one
         // less than display_buffer_size, so 300 reads as "of 299".
         WindowStru *w = win(t.current_);
         w->scrollback_top_of_display = w->display_ip;
         w->scrollback_distance_from_display_ip = 50;
         w->display_buffer_size = 300;
       },
       true, "%{1}K%K", " (Scroll: 50 of 299) (Scroll)"},
      {"notified windows",
       [](StatusExpandosTest &t) {
         // Both maps list the same two windows, but map 1 uses a window's name where it has one:
         // refnum 1 becomes "a", and the unnamed window stays "2".
         win(t.other_)->notified = 1;
         win(t.current_)->notified = 1;
         malloc_strcpy(&win(t.other_)->name, "a");
       },
       true, "%F%{1}F", " (W: 2,1) (W: 2,a)"},
      {"activity",
       [](StatusExpandosTest &t) {
         WindowStru *w = win(t.current_);
         // The activity number indexes both arrays, so slot 1 supplies the format and the data. $0
         // is the first word of the data, which turns "<$0>" into "<bob>".
         w->current_activity = 1;
         malloc_strcpy(&w->activity_format[1], "<$0>");
         malloc_strcpy(&w->activity_data[1], "bob");
       },
       true, "%E", "<bob>"},
      {"no activity", nullptr, true, "[%E]", "[]"},
      {"not swappable", [](StatusExpandosTest &t) { win(t.current_)->swappable = 0; }, true,
       "%{1}W", "(NOSWAP)"},
      {"fixed texts", nullptr, true, "%%%{1}T%.", "%TEST"},
      {"joined channel", [](StatusExpandosTest &t) { t.join("#zelk", "me"); }, true, "[%C|%@%=]",
       "[ #zelk|]"},
      {"no channel in the other window", [](StatusExpandosTest &t) { t.join("#zelk", "@+me"); },
       false, "[%C%+%@%=]", "[]"},
      {"channel name cut to CHANNEL_NAME_WIDTH",
       [](StatusExpandosTest &t) {
         set(CHANNEL_NAME_WIDTH_VAR, "5");
         // The width counts the channel name alone: "#channel" becomes "#chan", and the blank in
         // front comes on top of the five.
         t.join("#channel", "me");
       },
       true, "[%C]", "[ #chan]"},
      {"secret channel hidden",
       [](StatusExpandosTest &t) {
         set(HIDE_PRIVATE_CHANNELS_VAR, "ON");
         t.join("#zelk", "me", "+s");
       },
       true, "[%C]", "[ *private*]"},
      {"secret channel shown", [](StatusExpandosTest &t) { t.join("#zelk", "me", "+s"); }, true,
       "[%C]", "[ #zelk]"},
      {"modes with a limit and a key",
       [](StatusExpandosTest &t) { t.join("#zelk", "me", "+tnlk 5 sesame"); }, true,
       "%+|%{2}+|%{3}+", " (+klnt sesame 5)| (+klnt)| (+klnt)"},
      {"no modes", [](StatusExpandosTest &t) { t.join("#zelk", "me"); }, true, "[%+|%{1}+|%{2}+]",
       "[| (+)|]"},
      {"operator", [](StatusExpandosTest &t) { t.join("#zelk", "@me"); }, true, "[%@%=]", "[@]"},
      {"operator and voiced", [](StatusExpandosTest &t) { t.join("#zelk", "@+me"); }, true,
       "[%@%=]", "[@]"},
      {"half-operator", [](StatusExpandosTest &t) { t.join("#zelk", "%me"); }, true, "[%@%=]",
       "[%]"},
      {"voiced", [](StatusExpandosTest &t) { t.join("#zelk", "+me"); }, true, "[%@%=]", "[+]"},
      {"voiced, STATUS_VOICE unset",
       [](StatusExpandosTest &t) {
         set(STATUS_VOICE_VAR, nullptr);
         t.join("#zelk", "+me");
       },
       true, "[%@%=]", "[]"},
      {"operator by a mode change", [](StatusExpandosTest &t) { t.join("#zelk", "+me", "+o me"); },
       true, "[%@%=]", "[@]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.description);
    StatusExpandosTest::SetUp();
    if (c.setup) c.setup(*this);
    EXPECT_EQ(shown(c.on_current ? current_ : other_, c.tmpl), c.want);
    // The window's display list must match its counters again before it is deleted.
    WindowStru *w = win(current_);
    // Only some cases change these fields, but resetting them for all of them keeps the loop
    // simple. It has to happen before TearDown, while current_ still names this case's window.
    w->scrollback_top_of_display = nullptr;
    w->scrollback_distance_from_display_ip = -1;
    w->display_buffer_size = 1;
    StatusExpandosTest::TearDown();
  }
  // The last pass ended torn down, and the framework calls TearDown once more after the body, so
  // the fixture is built again for it.
  StatusExpandosTest::SetUp();
}

// With STATUS_DOES_EXPANDOS the user's own texts are script, while the server's network name,
// the nickname and message data from the activity are shown exactly as they came.
TEST_F(StatusExpandosTest, ServerTextIsNeverRunAsScript) {
  PmTestWindow terminal(80, 25);
  set(STATUS_DOES_EXPANDOS_VAR, "ON");
  set(STATUS_USER_VAR, "a$$b");
  set(STATUS_FORMAT_VAR, "%G|%N|%U|%E");
  build_status(nullptr);
  // The literal holds a backslash followed by the letter n, not a newline; both characters must
  // reach the screen as they are.
  set_server_005(server_, "NETWORK", "$(evil)\\n");
  accept_server_nickname(server_, "ni$ck");
  WindowStru *w = win(current_);
  w->current_activity = 1;
  // The format is expanded but the data put in for $0 is not expanded again, so "$(evil)" survives
  // inside the angle brackets.
  malloc_strcpy(&w->activity_format[1], "<$0>");
  malloc_strcpy(&w->activity_data[1], "$(evil)");
  update_all_status();
  update_all_windows();
  std::string row;
  // Thirty columns cover the 29 characters of text and one blank of fill, which shows that nothing
  // follows. In the expected row "a$$b" has become "a$b", proof that the user's text did run as
  // script while the server's did not.
  for (int col = 0; col < 30; col++)
    row += static_cast<char>(PmTestWindow::cell(col, w->bottom).cp);
  EXPECT_EQ(row, "$(evil)\\n|ni$ck|a$b|<$(evil)> ");
}

}  // namespace
