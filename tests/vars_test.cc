// SET variables: the table, changing values from text, the SET command and its hooks.
#include "vars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "hook.h"
#include "output.h"
#include "panic.h"
#include "statement.h"
#include "symbol_table.h"

namespace {

struct HookCall {
  int which;
  std::string text;
  bool operator==(const HookCall &) const = default;
};

struct LambdaCall {
  std::string name, body, args;
  int window_display;  // the flag while the script ran
  bool operator==(const LambdaCall &) const = default;
};

std::vector<HookCall> hooks_seen;
std::vector<LambdaCall> lambdas_seen;
// What a raised hook answers; by default every hook lets the caller go on, as with no hooks.
std::function<int(int, const std::string &)> hook_answer;

int hook_stand_in(int which, const char *format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  hooks_seen.push_back({which, text});
  return hook_answer ? hook_answer(which, text) : -1;
}

void lambda_stand_in(const char *name, const char *body, const char *args) {
  int shown = swap_window_display(0);
  swap_window_display(shown);
  lambdas_seen.push_back({name, body, args, shown});
}

IrcVariable *var_named(const char *name) {
  BuiltinExpando expando;
  IrcVariable *var = nullptr;
  get_var_alias(name, &expando, &var);
  return var;
}

std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

// The lines said while fn runs.
std::vector<std::string> said(const std::function<void()> &fn) {
  testing::internal::CaptureStdout();
  fn();
  return split_lines(testing::internal::GetCapturedStdout());
}

std::vector<std::string> set(const std::string &line) {
  return said([&] {
    std::string copy = line;
    setcmd("SET", copy.data(), "");
  });
}

std::string current(const char *name) {
  char *text = make_string_var(name);
  std::string value = text ? text : "<null>";
  new_free(&text);
  return value;
}

int callback_calls;
uint16_t pending_seen;
void counting_callback(builtin_variable *) {
  callback_calls++;
  pending_seen = var_named("LASTLOG")->pending;
}

// The whole binary shares one table: every case starts from the defaults, with stand-ins for the
// hooks and the script runner.
void reset_to_defaults() {
  init_variables_stage1();
  for (const VarDefault &row : var_defaults) {
    IrcVariable *var = var_named(row.name);
    var->type = row.type;
    var->func = row.func;
    var->pending = 0;
    new_free(&var->script);
    malloc_strcpy(&var->data->string, var->orig_data->string);
    var->data->integer = var->orig_data->integer;
  }
  hooks_seen.clear();
  lambdas_seen.clear();
  hook_answer = nullptr;
  callback_calls = 0;
  vars_outside = {hook_stand_in, lambda_stand_in};
  swap_window_display(1);
}

class VarsTest : public testing::Test {
 protected:
  void SetUp() override { reset_to_defaults(); }
  void TearDown() override { vars_outside = {do_hook, call_lambda_command}; }
};

TEST_F(VarsTest, TableOrderIndicesAndDefaults) {
  struct Case {
    int index;
    const char *name;
    const char *value;
  } cases[] = {
      {ACCEPT_INVALID_SSL_CERT_VAR, "ACCEPT_INVALID_SSL_CERT", "OFF"},
      {ALWAYS_SPLIT_BIGGEST_VAR, "ALWAYS_SPLIT_BIGGEST", "ON"},
      {BANNER_VAR, "BANNER", "***"},
      {CLOCK_FORMAT_VAR, "CLOCK_FORMAT", "<null>"},
      {LASTLOG_VAR, "LASTLOG", "256"},
      {NEW_SERVER_LASTLOG_LEVEL_VAR, "NEW_SERVER_LASTLOG_LEVEL", "ALL,-DCC"},
      {PAD_CHAR_VAR, "PAD_CHAR", " "},
      {QUIT_MESSAGE_VAR, "QUIT_MESSAGE", "Quend %s -- Are we there yet?"},
      {STATUS_FORMAT2_VAR, "STATUS_FORMAT2", "\x16%W %X %Y %Z "},
      {STATUS_INSERT_VAR, "STATUS_INSERT", ""},
      {STATUS_USER1_VAR, "STATUS_USER1", ""},
      {STATUS_USER2_VAR, "STATUS_USER2", ""},
      {STATUS_USER9_VAR, "STATUS_USER9", ""},
      {STATUS_VOICE_VAR, "STATUS_VOICE", "+"},
      {WORD_BREAK_VAR, "WORD_BREAK", " \t"},
      {PANELD_TYPE_VAR, "PANELD_TYPE", "screen"},
      {XTERM_OPTIONS_VAR, "XTERM_OPTIONS", "<null>"},
  };
  EXPECT_EQ(ACCEPT_INVALID_SSL_CERT_VAR, 0);
  EXPECT_EQ(XTERM_OPTIONS_VAR, 170);
  EXPECT_EQ(STATUS_USER1_VAR + 1, STATUS_USER10_VAR);
  EXPECT_EQ(STATUS_USER19_VAR + 1, STATUS_USER2_VAR);
  EXPECT_EQ(STATUS_USER39_VAR + 1, STATUS_USER4_VAR);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(var_defaults[c.index].name, c.name);
    EXPECT_EQ(current(c.name), c.value);
  }
  EXPECT_EQ(get_int_var(LASTLOG_VAR), 256);
  EXPECT_EQ(get_int_var(PAD_CHAR_VAR), ' ');
  EXPECT_EQ(get_int_var(BEEP_VAR), 1);
  EXPECT_STREQ(get_string_var(CMDCHARS_VAR), "/");
  EXPECT_EQ(get_string_var(LOAD_PATH_VAR), nullptr);
  EXPECT_EQ(std::string(get_string_var(STATUS_FORMAT_VAR)).substr(0, 4), "\x16%T ");
  EXPECT_EQ(std::string(get_string_var(STATUS_USER_VAR)).substr(0, 15), "ZELK5 -- Visit ");
}

TEST_F(VarsTest, SetValuesByType) {
  struct Case {
    const char *line;
    std::vector<std::string> said;
    const char *name;
    const char *value;
  } cases[] = {
      {"INSERT_MODE toggle", {"*** New value of INSERT_MODE is OFF"}, "INSERT_MODE", "OFF"},
      {"INSERT_MODE maybe",
       {"*** Value must be either ON, OFF, or TOGGLE", "*** Current value of INSERT_MODE is ON"},
       "INSERT_MODE",
       "ON"},
      {"BEEP O",
       {"*** Value must be either ON, OFF, or TOGGLE", "*** Current value of BEEP is ON"},
       "BEEP",
       "ON"},
      {"BEEP off now", {"*** New value of BEEP is OFF"}, "BEEP", "OFF"},
      {"LASTLOG -5",
       {"*** Value of LASTLOG must be a non-negative number",
        "*** Current value of LASTLOG is 256"},
       "LASTLOG",
       "256"},
      {"LASTLOG abc",
       {"*** Value of LASTLOG must be numeric!", "*** Current value of LASTLOG is 256"},
       "LASTLOG",
       "256"},
      {"LASTLOG 99999999999",
       {"*** Value of LASTLOG must be numeric!", "*** Current value of LASTLOG is 256"},
       "LASTLOG",
       "256"},
      {"LASTLOG 300 junk", {"*** New value of LASTLOG is 300"}, "LASTLOG", "300"},
      {"LASTLOG ", {"*** Current value of LASTLOG is 256"}, "LASTLOG", "256"},
      {"PAD_CHAR ", {"*** Current value of PAD_CHAR is  "}, "PAD_CHAR", " "},
      {"PAD_CHAR ab", {"*** New value of PAD_CHAR is a"}, "PAD_CHAR", "a"},
      {"PAD_CHAR \xc3\xa9", {"*** New value of PAD_CHAR is \xc3\xa9"}, "PAD_CHAR", "\xc3\xa9"},
      {"PAD_CHAR \xe4\xb8\xad",
       {"*** New value of PAD_CHAR must be exactly 1 column wide",
        "*** Current value of PAD_CHAR is  "},
       "PAD_CHAR",
       " "},
      {"PAD_CHAR \xcc\x81",
       {"*** New value of PAD_CHAR must be exactly 1 column wide",
        "*** Current value of PAD_CHAR is  "},
       "PAD_CHAR",
       " "},
      {"PAD_CHAR \xff",
       {"*** New value of PAD_CHAR could not be determined", "*** Current value of PAD_CHAR is  "},
       "PAD_CHAR",
       " "},
      {"-CMDCHARS", {"*** New value of CMDCHARS is <EMPTY>"}, "CMDCHARS", "<null>"},
      {"-LASTLOG", {"*** Current value of LASTLOG is 256"}, "LASTLOG", "256"},
      {"-INSERT_MODE", {"*** Current value of INSERT_MODE is ON"}, "INSERT_MODE", "ON"},
      {"BANNER  two blanks ",
       {" two blanks  New value of BANNER is  two blanks "},  // the new banner prefixes it
       "BANNER",
       " two blanks "},
      {"  banner\tx", {"x New value of BANNER is x"}, "BANNER", "x"},
      {"lastlog_lev NONE", {"*** New value of LASTLOG_LEVEL is NONE"}, "LASTLOG_LEVEL", "NONE"},
  };
  for (const Case &c : cases) {
    reset_to_defaults();
    SCOPED_TRACE(c.line);
    EXPECT_EQ(set(c.line), c.said);
    EXPECT_EQ(current(c.name), c.value);
  }
}

TEST_F(VarsTest, SetVarValueFromCode) {
  EXPECT_EQ(set_var_value(CMDCHARS_VAR, "", 0), 0);
  EXPECT_STREQ(get_string_var(CMDCHARS_VAR), "/");
  EXPECT_EQ(set_var_value(CMDCHARS_VAR, nullptr, 0), 0);
  EXPECT_EQ(get_string_var(CMDCHARS_VAR), nullptr);
  EXPECT_EQ(set_var_value(PAD_CHAR_VAR, "", 0), 0);
  EXPECT_EQ(get_int_var(PAD_CHAR_VAR), ' ');
  EXPECT_EQ(said([] { EXPECT_EQ(set_var_value(LASTLOG_VAR, "x", 0), -1); }),
            std::vector<std::string>{"*** Value of LASTLOG must be numeric!"});
  EXPECT_EQ(set_var_value(LASTLOG_VAR, "12", 0), 0);
  EXPECT_EQ(get_int_var(LASTLOG_VAR), 12);
}

TEST_F(VarsTest, PrefixMatching) {
  EXPECT_EQ(set("LASTL 5"), (std::vector<std::string>{
                                "*** LASTL is ambiguous",
                                "*** Current value of LASTLOG is 256",
                                "*** Current value of LASTLOG_LEVEL is ALL",
                                "*** Current value of LASTLOG_REWRITE is <EMPTY>",
                            }));
  EXPECT_EQ(hooks_seen, (std::vector<HookCall>{{kHookSet, "set-error LASTL is ambiguous"}}));
  EXPECT_EQ(current("LASTLOG"), "256");

  EXPECT_EQ(set("LASTLOG 5"), std::vector<std::string>{"*** New value of LASTLOG is 5"});
  EXPECT_EQ(set("STATUS_USER1 x"), std::vector<std::string>{"*** New value of STATUS_USER1 is x"});

  std::vector<std::string> lines = set("STATUS_U x");
  ASSERT_EQ(lines.size(), 42u);  // the message, STATUS_UMODE, STATUS_USER and its 39 siblings
  EXPECT_EQ(lines[0], "*** STATUS_U is ambiguous");
  EXPECT_EQ(lines[1], "*** Current value of STATUS_UMODE is  (+%#)");
  EXPECT_EQ(lines[3], "*** Current value of STATUS_USER1 is x");
  EXPECT_EQ(lines[4], "*** Current value of STATUS_USER10 is ");
  EXPECT_EQ(lines[41], "*** Current value of STATUS_USER9 is ");
}

TEST_F(VarsTest, HooksOfSet) {
  struct Case {
    const char *line;
    std::vector<HookCall> hooks;
  } cases[] = {
      {"LASTLOG 5", {{kHookSet, "LASTLOG 5"}}},
      {"lastlog_lev ALL", {{kHookSet, "LASTLOG_LEV ALL"}, {kHookSet, "LASTLOG_LEVEL ALL"}}},
      {"-CMDCH", {{kHookSet, "CMDCH <unset>"}, {kHookSet, "CMDCHARS <unset>"}}},
      {"FOOBAR x",
       {{kHookUnknownSet, "FOOBAR x"}, {kHookSet, "set-error No such variable \"FOOBAR\""}}},
      {"-FOOBAR",
       {{kHookUnknownSet, "FOOBAR <unset>"}, {kHookSet, "set-error No such variable \"FOOBAR\""}}},
  };
  for (const Case &c : cases) {
    reset_to_defaults();
    SCOPED_TRACE(c.line);
    set(c.line);
    EXPECT_EQ(hooks_seen, c.hooks);
  }
  EXPECT_EQ(set("FOOBAR x"), std::vector<std::string>{"*** No such variable \"FOOBAR\""});
}

TEST_F(VarsTest, HooksSuppress) {
  struct Case {
    const char *line;
    int suppressed_hook;  // the first hook of this event answers 0
    const char *name;
    const char *value;
    std::vector<std::string> said;
  } cases[] = {
      {"LASTLOG 5", kHookSet, "LASTLOG", "256", {}},
      {"LASTLOG_LEV NONE", kHookSet, "LASTLOG_LEVEL", "ALL", {}},
      {"FOOBAR x", kHookUnknownSet, nullptr, nullptr, {}},
      {"FOOBAR x", kHookSet, nullptr, nullptr, {}},
      {"LASTL 5", kHookSet, "LASTLOG", "256", {}},
  };
  for (const Case &c : cases) {
    reset_to_defaults();
    SCOPED_TRACE(c.line);
    hook_answer = [&](int which, const std::string &) {
      return which == c.suppressed_hook ? 0 : 1;
    };
    EXPECT_EQ(set(c.line), c.said);
    if (c.name) {
      EXPECT_EQ(current(c.name), c.value);
    }
  }
  // Only the second offer (under the full name) suppresses: still nothing changes.
  reset_to_defaults();
  hook_answer = [](int, const std::string &text) { return text == "LASTLOG_LEVEL NONE" ? 0 : 1; };
  EXPECT_EQ(set("LASTLOG_LEV NONE"), std::vector<std::string>{});
  EXPECT_EQ(current("LASTLOG_LEVEL"), "ALL");
}

TEST_F(VarsTest, SetInsideItsOwnHookChangesSilently) {
  IrcVariable *clock = var_named("CLOCK");
  clock->func = [](builtin_variable *) { callback_calls++; };
  hook_answer = [](int, const std::string &text) {
    if (text == "CLOCK ON") {
      char inner[] = "CLOCK OFF";
      setcmd("SET", inner, "");
    }
    return 1;
  };
  clock->data->integer = 0;
  std::vector<std::string> lines = set("CLOCK ON");
  EXPECT_EQ(hooks_seen, (std::vector<HookCall>{{kHookSet, "CLOCK ON"}}));
  EXPECT_EQ(callback_calls, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"*** New value of CLOCK is OFF",
                                             "*** New value of CLOCK is ON"}));
  EXPECT_EQ(current("CLOCK"), "ON");
  EXPECT_EQ(clock->pending, 0);
}

TEST_F(VarsTest, CallbackAndScriptRunOnceUnderPending) {
  IrcVariable *lastlog = var_named("LASTLOG");
  lastlog->func = counting_callback;
  malloc_strcpy(&lastlog->script, "echo $*");
  EXPECT_EQ(set("LASTLOG 10"), std::vector<std::string>{"*** New value of LASTLOG is 10"});
  EXPECT_EQ(callback_calls, 1);
  EXPECT_EQ(pending_seen, 1);
  EXPECT_EQ(lambdas_seen, (std::vector<LambdaCall>{{"SET", "echo $*", "10", 0}}));
  EXPECT_EQ(swap_window_display(1), 1);

  // A callback that sets its own variable again changes it without running itself again.
  lastlog->func = [](builtin_variable *) {
    callback_calls++;
    set_var_value(LASTLOG_VAR, "77", 0);
  };
  callback_calls = 0;
  lambdas_seen.clear();
  set_var_value(LASTLOG_VAR, "20", 0);
  EXPECT_EQ(callback_calls, 1);
  EXPECT_EQ(get_int_var(LASTLOG_VAR), 77);
  EXPECT_EQ(lambdas_seen, (std::vector<LambdaCall>{{"SET", "echo $*", "77", 0}}));

  // Refused and unchanged values run neither.
  callback_calls = 0;
  lambdas_seen.clear();
  set("LASTLOG -1");
  set_var_value(LASTLOG_VAR, "", 0);
  EXPECT_EQ(callback_calls, 0);
  EXPECT_TRUE(lambdas_seen.empty());
}

TEST_F(VarsTest, PaneldTypeOnlyTakesKnownKinds) {
  malloc_strcpy(&var_named("PANELD_TYPE")->script, "echo $*");
  EXPECT_EQ(set("PANELD_TYPE foo"),
            (std::vector<std::string>{"*** SET PANELD_TYPE must be either SCREEN, XTERM or TMUX",
                                      "*** New value of PANELD_TYPE is <EMPTY>"}));
  EXPECT_EQ(get_string_var(PANELD_TYPE_VAR), nullptr);
  EXPECT_EQ(lambdas_seen, (std::vector<LambdaCall>{{"SET", "echo $*", "", 0}}));
  EXPECT_EQ(set("PANELD_TYPE tmux"),
            std::vector<std::string>{"*** New value of PANELD_TYPE is tmux"});
}

TEST_F(VarsTest, ListingFollowsTheSymbolTable) {
  std::vector<std::string> names;
  for (const VarDefault &row : var_defaults) names.push_back(row.name);
  std::sort(names.begin(), names.end());
  std::vector<std::string> lines = set("   ");
  ASSERT_EQ(lines.size(), names.size());
  for (size_t i = 0; i < names.size(); i++)
    EXPECT_EQ(lines[i].rfind("*** Current value of " + names[i] + " is ", 0), 0u) << lines[i];
  EXPECT_EQ(lines[0], "*** Current value of ACCEPT_INVALID_SSL_CERT is OFF");
}

TEST_F(VarsTest, LookupsByName) {
  struct Case {
    const char *name;
    int builtin;
    const char *value;
  } cases[] = {
      {"lastlog", 1, "256"},
      {"Pad_Char", 1, " "},
      {"LASTLO", 0, "<null>"},
      {"NOSUCH", 0, "<null>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_var_builtin(c.name), c.builtin);
    EXPECT_EQ(current(c.name), c.value);
  }
}

TEST_F(VarsTest, DoBoolean) {
  struct Case {
    const char *word;
    int before, result, after;
  } cases[] = {
      {"on", 0, 0, 1}, {"OFF", 1, 0, 0}, {"Toggle", 1, 0, 0}, {"toggle", 0, 0, 1},
      {"O", 0, 1, 0},  {"YES", 1, 1, 1}, {"ONN", 0, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    std::string word = c.word;
    int value = c.before;
    EXPECT_EQ(do_boolean(word.data(), &value), c.result);
    EXPECT_EQ(value, c.after);
  }
}

TEST_F(VarsTest, StackPushAndPop) {
  IrcVariable *banner = var_named("BANNER");
  banner->func = [](builtin_variable *) { callback_calls++; };
  malloc_strcpy(&banner->script, "old script");
  IrcVariable *clone = clone_biv(banner);
  set_var_value(BANNER_VAR, "changed", 0);
  new_free(&banner->script);
  callback_calls = 0;
  lambdas_seen.clear();

  unclone_biv("BANNER", clone);
  EXPECT_STREQ(get_string_var(BANNER_VAR), "***");
  EXPECT_STREQ(banner->script, "old script");
  EXPECT_EQ(callback_calls, 1);
  EXPECT_EQ(lambdas_seen, (std::vector<LambdaCall>{{"SET", "old script", "***", 0}}));

  // The name must match exactly; the clone is consumed either way.
  set_var_value(BANNER_VAR, "kept", 0);
  unclone_biv("banner", clone_biv(banner));
  unclone_biv("NOSUCH", clone_biv(banner));
  EXPECT_STREQ(get_string_var(BANNER_VAR), "kept");
  EXPECT_EQ(clone_biv(nullptr), nullptr);
}

TEST_F(VarsTest, StageTwoRunsCallbacksThatDoMoreThanRedraw) {
  // Only the two callbacks of this test run: the others belong to their own modules' tests.
  for (const VarDefault &row : var_defaults) var_named(row.name)->func = nullptr;
  var_named("LASTLOG")->func = counting_callback;
  malloc_strcpy(&var_named("LASTLOG")->script, "echo $*");
  var_named("STATUS_AWAY")->func = counting_callback;
  pending_seen = 0;
  init_variables_stage2();
  EXPECT_EQ(callback_calls, 1);
  EXPECT_EQ(pending_seen, 1);
  EXPECT_EQ(var_named("LASTLOG")->pending, 0);
  EXPECT_TRUE(lambdas_seen.empty());
}

TEST_F(VarsTest, RenderingCells) {
  builtin_variable cell = {nullptr, 0x263A};
  struct Case {
    int type;
    const char *text;
  } cases[] = {{kVarInt, "9786"}, {kVarChar, "\xe2\x98\xba"}, {kVarBool, "ON"}};
  for (const Case &c : cases) {
    char *text = make_string_var_bydata_internal(c.type, &cell);
    EXPECT_STREQ(text, c.text);
    new_free(&text);
  }
  EXPECT_EQ(make_string_var_bydata_internal(kVarStr, &cell), nullptr);
  char *empty = make_string_var_bydata_internal(kVarInt, nullptr);
  EXPECT_STREQ(empty, "");
  new_free(&empty);
  empty = make_string_var_by_orig_data(nullptr);
  EXPECT_STREQ(empty, "");
  new_free(&empty);
  EXPECT_FALSE(panic_recovery_point([&] { make_string_var_bydata_internal(7, &cell); }));
}

}  // namespace
