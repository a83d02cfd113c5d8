// Statement execution: splitting, prefix forms, alias and built-in lookup, the exception counters,
// DEFER, EVAL, XEVAL and the recursion limit.
#include "statement.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "commands.h"
#include "dstring.h"
#include "irc.h"
#include "load.h"
#include "output.h"
#include "pmstart.h"
#include "runtime_stack.h"
#include "server.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"
#include "words.h"

namespace {

// What the recording commands saw, one entry per call.
std::vector<std::string> seen;

// LTEST records its arguments; LQUIET records whether ordinary output was shown.
void ltest(const char *, char *args, const char *) {
  // A null argument gets a text of its own, so a test can tell it from an empty one.
  seen.emplace_back(args ? args : "(null)");
}
void lquiet(const char *, char *, const char *) {
  seen.emplace_back(get_window_display() ? "shown" : "quiet");
}

struct Handler {
  const char *name;
  BuiltinCommand handler;
};
const Handler kHandlers[] = {
    {"LTEST", ltest},      {"LQUIET", lquiet},  {"BREAK", breakcmd}, {"CONTINUE", continuecmd},
    {"RETURN", returncmd}, {"DEFER", defercmd}, {"EVAL", evalcmd},   {"XEVAL", xevalcmd},
};

// Records the empty command word's calls for one test, then gives the name back to its owner.
struct EmptyCommand {
  BuiltinCommand owner = nullptr;
  EmptyCommand() {
    // The handler is looked up before it is replaced, since add_builtin_cmd_alias puts the
    // recorder in its place. A null owner means the name had no handler, and the destructor then
    // removes it altogether.
    SymbolStru *symbol = lookup_symbol("");
    if (symbol) owner = symbol->builtin_command;
    add_builtin_cmd_alias("", ltest);
  }
  ~EmptyCommand() {
    if (owner)
      add_builtin_cmd_alias("", owner);
    else
      delete_builtin_command("");
  }
};

class Statement : public testing::Test {
 protected:
  void SetUp() override {
    // Once DEBUG exists the variables are set up, and a second run of the setup is skipped.
    if (!is_var_builtin("DEBUG")) init_variables_stage1();
    for (const Handler &row : kHandlers) add_builtin_cmd_alias(row.name, row.handler);
    // The depth is noted before the test's own frame is made, so TearDown removes that frame and
    // others a failed test left above it.
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("LT_BASE"), 1);
    seen.clear();
  }
  void TearDown() override {
    while (wind_index > depth_) destroy_local_stack();
    delete_builtin_command("LTEST");
    delete_builtin_command("LQUIET");
    delete_cmd_alias("LTEST", 0);
    set_window_display(1);
    // A recursion overflow leaves this set, and it would stop the statements of the next test.
    system_exception = 0;
  }
  static void run(const char *text, const char *subargs = "") { parse_block(text, subargs, 0); }
  int depth_ = -1;
};

TEST(StatementSplit, NextStatementLength) {
  struct Case {
    const char *text;
    int length;
  };
  // Lengths are offsets of the semicolon that ends the statement. In "x(y{z;}w);v" the one at 5
  // lies inside brackets, so the answer is 9. A backslash hides a semicolon, but quotes do not,
  // and a stray closing bracket does not hide the next one. ";" gives 0, an empty statement,
  // whereas no text at all gives -1.
  const Case cases[] = {
      {"a;b", 1},   {"(a;b);c", 5}, {"{a;b};c", 5}, {"a\\;b;c", 4}, {"x(y{z;}w);v", 9},
      {"abc\\", 4}, {"abc", 3},     {";", 0},       {"a);b", 2},    {"\"a;b\"", 2},
  };
  for (const Case &c : cases) EXPECT_EQ(next_statement(c.text), c.length) << c.text;
  EXPECT_EQ(next_statement(""), -1);
  EXPECT_EQ(next_statement(nullptr), -1);
}

TEST(StatementSplit, UnbalancedBracketsWarnButStillSplit) {
  if (!is_var_builtin("DEBUG")) init_variables_stage1();
  int length = 0;
  std::string out = stdout_of([&] { length = next_statement("((a;b"); });
  // The semicolon sits inside two open parentheses, so the whole text of five characters counts as
  // one statement.
  EXPECT_EQ(length, 5);
  EXPECT_NE(out.find("[2] More ('s than )'s found in this statement: \"((a;b\""), std::string::npos)
      << out;
  out = stdout_of([&] { next_statement("{a"); });
  EXPECT_NE(out.find("[1] More {'s than }'s found in this statement: \"{a\""), std::string::npos)
      << out;
}

TEST_F(Statement, BlocksSplitAtSemicolonsOutsideGroups) {
  run("LTEST one;LTEST two;  LTEST three");
  run("LTEST (a;b) {c;d}");
  run("LTEST a\\;b");
  // Brackets reach the command untouched, while an escaped semicolon arrives without its
  // backslash. Blanks in front of a statement are dropped.
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three", "(a;b) {c;d}", "a;b"}));
}

TEST_F(Statement, NullArgumentsRunTheTextAsOneUnexpandedStatement) {
  // Null arguments differ from empty ones: with "" the text would be split at the semicolon and $0
  // would be expanded.
  parse_block("LTEST $0;LTEST b", nullptr, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"$0;LTEST b"}));
}

TEST_F(Statement, PrefixForms) {
  struct Case {
    const char *line;
    int interactive;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"LTEST $0", 1, {}},          // typed text goes to the target, never run
      {"^/LTEST x", 1, {}},         // a caret before any slash is text too
      {"/LTEST $0", 1, {"$0"}},     // typed commands are not expanded
      {"/^LQUIET", 1, {"quiet"}},   // quiet for this statement only
      {"^^LQUIET", 0, {"quiet"}},   // scripts need no slash
      {"///LQUIET", 0, {"shown"}},  // three slashes are still a prefix
      {"LQUIET", 0, {"shown"}},
  };
  for (const Case &c : cases) {
    seen.clear();
    stdout_of([&] { parse_statement(c.line, c.interactive, nullptr); });
    EXPECT_EQ(seen, c.expected) << c.line;
    // Whatever the caret did to the display has to be undone when the statement returns.
    EXPECT_EQ(get_window_display(), 1) << c.line;
  }
}

TEST_F(Statement, TypedTextIsSentUnexpanded) {
  std::string out = stdout_of([] { parse_statement("hello $0 there", 1, nullptr); });
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(out.find("Unknown command"), std::string::npos) << out;
}

TEST_F(Statement, OneSlashRunsTheAliasTwoSlashesTheBuiltin) {
  // The alias has the same name as the built-in, so its body uses two slashes to get past itself;
  // one slash would call the alias again.
  add_cmd_alias("LTEST", nullptr, "//LTEST alias:$*");
  stdout_of([] {
    parse_statement("/LTEST a", 1, nullptr);
    parse_statement("//LTEST b", 1, nullptr);
    run("LTEST c");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"alias:a", "b", "alias:c"}));
}

TEST_F(Statement, CurrentCommandNamesTheRunningWord) {
  // The word is recorded in capitals although it was typed in small letters, and the pointer is
  // null again once the command is over.
  add_builtin_cmd_alias("LCURRENT", [](const char *, char *, const char *) {
    seen.emplace_back(current_command ? current_command : "(null)");
  });
  run("lcurrent");
  EXPECT_EQ(seen, (std::vector<std::string>{"LCURRENT"}));
  EXPECT_EQ(current_command, nullptr);
  delete_builtin_command("LCURRENT");
}

TEST_F(Statement, DisplaySetDuringAStatementOutlastsIt) {
  add_builtin_cmd_alias("LDISPLAY", [](const char *, char *args, const char *) {
    set_var_value(DISPLAY_VAR, args, 0);
  });
  // The caret turns the display off and restores it afterwards. That restore must not overwrite a
  // value the command itself has set, so OFF has to remain.
  run("^LDISPLAY OFF");
  EXPECT_EQ(get_window_display(), 0);
  run("LDISPLAY ON");
  EXPECT_EQ(get_window_display(), 1);
  delete_builtin_command("LDISPLAY");
}

TEST_F(Statement, DebugTraceShowsEachStatement) {
  set_var_value(DEBUG_VAR, "1", 0);
  // The number in the trace is the nesting depth: the outer statement shows 0 and the one inside
  // the braces 1.
  std::string out = stdout_of([] { run("LTEST a;{LTEST b}"); });
  set_var_value(DEBUG_VAR, "0", 0);
  EXPECT_NE(out.find("Executing [0] LTEST a\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Executing [1] LTEST b\n"), std::string::npos) << out;
}

TEST_F(Statement, UnknownCommands) {
  std::string out = stdout_of([] {
    run("NOSUCHCOMMAND x");
    // Three slashes are taken as the prefix, so the word looked up is "/LTEST", which does not
    // exist.
    run("////LTEST x");  // the fourth slash belongs to the word
  });
  EXPECT_NE(out.find("Unknown command: NOSUCHCOMMAND\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Unknown command: /LTEST\n"), std::string::npos) << out;
  EXPECT_TRUE(seen.empty());

  // With this on, the unknown word is no longer reported. It is switched off again because the
  // variable outlives the test.
  set_var_value(DISPATCH_UNKNOWN_COMMANDS_VAR, "ON", 0);
  out = stdout_of([] { run("NOSUCHCOMMAND x"); });
  set_var_value(DISPATCH_UNKNOWN_COMMANDS_VAR, "OFF", 0);
  EXPECT_EQ(out.find("Unknown command"), std::string::npos) << out;
}

TEST_F(Statement, BlocksAndLambdas) {
  run("{LTEST a;LTEST b}");
  // The list in parentheses binds x to the argument "5" before the braces run.
  run("(x) {LTEST $x}", "5");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "5"}));
  // The lambda made no frame: its parameter stays a local of the caller.
  SymbolStru *x = find_local_alias("X", nullptr);
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(x->user_variable, "5");
}

TEST_F(Statement, AtSignAndLoneParenthesesEvaluateExpressions) {
  // "@" evaluates the rest of its statement, and a group in parentheses without a block is
  // evaluated too, with the words after it ignored: 2 + 3 gives 5 and 6 * 7 gives 42.
  run("@ lt_assigned = 2 + 3;(lt_grouped = 6 * 7) trailing words");
  for (const auto &[name, value] : {std::pair{"LT_ASSIGNED", "5"}, std::pair{"LT_GROUPED", "42"}}) {
    char *got = get_variable(name);
    EXPECT_STREQ(got, value) << name;
    // get_variable hands over an allocated string that the caller has to free.
    new_free(&got);
    delete_var_alias(name, 0);
  }
}

TEST_F(Statement, UnmatchedBraceRunsTheTextAfterIt) {
  std::string out = stdout_of([] { run("{LTEST a"); });
  EXPECT_NE(out.find("Unmatched { around [LTEST a]"), std::string::npos) << out;
  EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
}

TEST_F(Statement, EmptyStatementsAndTheEmptyCommandWord) {
  // Of the four lines below two record something. Empty text runs nothing; a leading blank makes
  // the command word empty and the rest its argument; a lone slash calls the empty command with an
  // empty argument.
  EmptyCommand recorder;
  run("");
  parse_statement("", 0, "");
  run(" text for the channel");
  run("/");
  EXPECT_EQ(seen, (std::vector<std::string>{"text for the channel", ""}));
}

TEST_F(Statement, ExceptionsOutsideTheirCatchersAreRefused) {
  // A refused exception prints its message and sets no flag, so the block goes on to LTEST.
  std::string out = stdout_of([] { run("BREAK;CONTINUE;RETURN;LTEST after"); });
  EXPECT_EQ(out, "Cannot BREAK here.\nCannot CONTINUE here.\nCannot RETURN here.\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"after"}));
  EXPECT_EQ(break_exception + continue_exception + return_exception, 0);
}

TEST_F(Statement, ReturnEndsOnlyTheInnermostCall) {
  char *result = call_user_function("LT_FN", "LTEST in;RETURN $0 $1;LTEST never", "7 8", nullptr);
  EXPECT_STREQ(result, "7 8");
  new_free(&result);
  // RETURN sits in an inner block, yet it also skips the statement after that block. It ends at
  // the command call, so the run below works as usual.
  call_user_command("LT_CMD", "{LTEST a;RETURN;LTEST never};LTEST never", "", nullptr);
  run("LTEST after");
  EXPECT_EQ(seen, (std::vector<std::string>{"in", "a", "after"}));
  EXPECT_EQ(return_exception, 0);
  // The counter goes up for each call that can catch a RETURN and has to be back at 0, or a later
  // RETURN outside a call would be accepted.
  EXPECT_EQ(will_catch_return_exceptions, 0);
}

TEST_F(Statement, BreakStopsTheBlockOfACatchingLoop) {
  // The test plays the part of the loop: a raised counter makes BREAK legal. The flag stays at 1
  // until the catcher clears it, so the test resets it at the end.
  will_catch_break_exceptions++;
  run("LTEST a;BREAK;LTEST b");
  will_catch_break_exceptions--;
  EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
  EXPECT_EQ(break_exception, 1);
  break_exception = 0;
}

TEST_F(Statement, DeferredStatementsRunAtTheEndOfThePass) {
  // The script sees \$0, which the first expansion turns into $0. It is expanded when the deferred
  // statement runs, with the arguments "x" saved from the time of the DEFER.
  run("DEFER LTEST \\$0 deferred;DEFER {LTEST inner;DEFER LTEST nested};LTEST now", "x");
  EXPECT_EQ(seen, (std::vector<std::string>{"now"}));
  EXPECT_EQ(need_defered_commands, 2);
  do_defered_commands();
  // The nested DEFER is queued while the queue is being run, and the same pass runs it too, so the
  // count ends at 0 and not at 1.
  EXPECT_EQ(seen, (std::vector<std::string>{"now", "x deferred", "inner", "nested"}));
  EXPECT_EQ(need_defered_commands, 0);
}

TEST_F(Statement, EvalExpandsAgainWithTheCallersArguments) {
  // The first expansion makes $1 out of \$1. EVAL expands the result once more with the arguments
  // "a b", which gives "b".
  run("EVAL LTEST \\$1", "a b");
  EXPECT_EQ(seen, (std::vector<std::string>{"b"}));
}

TEST_F(Statement, EvalOfTextWithLeadingBlanksReachesTheEmptyCommand) {
  EmptyCommand recorder;
  run("EVAL   LTEST spaced");
  // Of the three blanks, one ends the word EVAL and one ends the empty command word, so a single
  // one is left in front.
  EXPECT_EQ(seen, (std::vector<std::string>{" LTEST spaced"}));
}

TEST_F(Statement, XevalOptions) {
  struct Case {
    const char *line;
    std::vector<std::string> expected;
  };
  // -NOISY undoes the quiet of the caret, and "-n" is enough to select it. "--" ends the options.
  // A window that does not exist does not keep the command from running.
  const Case cases[] = {
      {"^XEVAL -NOISY LQUIET", {"shown"}},
      {"^XEVAL -n -- LQUIET", {"shown"}},
      {"XEVAL -SERVER 5 LQUIET", {"shown"}},  // an unregistered server: the current one
      {"XEVAL -SERVER", {}},                  // no server word: nothing runs
      {"XEVAL -WINDOW nosuch LTEST w", {"w"}},
      {"XEVAL -NOLOG LTEST n", {"n"}},
  };
  for (const Case &c : cases) {
    seen.clear();
    int server = from_server;
    run(c.line);
    EXPECT_EQ(seen, c.expected) << c.line;
    // Server and display have to be as they were before the line, whichever options it used.
    EXPECT_EQ(from_server, server);
    EXPECT_EQ(get_window_display(), 1);
  }
}

TEST_F(Statement, InputCallbackBindsAnArgumentList) {
  // The list binds words in order, 1 to a and 2 to b, so "$b:$a" gives "2:1". Without a list the
  // typed text is $0. A list that never closes is reported and nothing runs.
  char with_list[] = "(a, b) LTEST $b:$a";
  eval_inputlist(with_list, "1 2");
  char plain[] = "LTEST $0";
  eval_inputlist(plain, "typed");
  char broken[] = "(a LTEST $a";
  std::string out = stdout_of([&] { eval_inputlist(broken, "x"); });
  EXPECT_EQ(seen, (std::vector<std::string>{"2:1", "typed"}));
  EXPECT_NE(out.find("INPUT: syntax error with arglist"), std::string::npos) << out;
}

TEST_F(Statement, CommandExistCountsOnlyBuiltins) {
  add_cmd_alias("LT_ALIAS_ONLY", nullptr, "LTEST x");
  // The name is matched without regard to case. An alias does not count, and neither does the
  // empty word.
  EXPECT_EQ(command_exist("ltest"), 1);
  EXPECT_EQ(command_exist("LT_ALIAS_ONLY"), 0);
  EXPECT_EQ(command_exist("nosuchcommand"), 0);
  EXPECT_EQ(command_exist(""), 0);
  delete_cmd_alias("LT_ALIAS_ONLY", 0);
}

// 20000 frames of alias recursion fit in the engine thread's stack.
void *recurse_deep(void *) {
  // The body calls itself before it reaches LTEST, so LTEST could run only while the calls unwind.
  // An empty record therefore shows that each enclosing block stopped.
  add_cmd_alias("LT_DEEP", nullptr, "LT_DEEP;LTEST unwinding");
  parse_block("LT_DEEP", "", 0);
  delete_cmd_alias("LT_DEEP", 0);
  return nullptr;
}

TEST_F(Statement, RecursionLimitStopsEveryEnclosingBlock) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The recursion runs on its own thread because the limit has to fit the engine's stack size, and
  // the thread running the tests may have a different one.
  pthread_attr_setstacksize(&attr, kEngineStackSize);
  int depth = wind_index;
  std::string out = stdout_of([&] {
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, recurse_deep, nullptr), 0);
    // Joining inside the capture makes sure the thread's output is complete before it is examined.
    pthread_join(thread, nullptr);
  });
  pthread_attr_destroy(&attr);
  EXPECT_NE(out.find("Could not run (LT_DEEP) [LT_DEEP;LTEST unwinding]; too much recursion"),
            std::string::npos);
  EXPECT_NE(system_exception, 0);
  EXPECT_TRUE(seen.empty());  // no block went on after its statement
  // The frames made on the way down have been removed again, even though the recursion ended in an
  // error.
  EXPECT_EQ(wind_index, depth);
}

// ---- Acceptance scripts: tests/scripts/NAME.script runs under LOAD, its output compared line for
// line with NAME.expected. ECHO gets a small stand-in that shows its arguments while the test runs.

void echo_standin(const char *, char *args, const char *) {
  put_echo(args ? args : "");
}

class StatementScripts : public testing::Test {
 protected:
  void SetUp() override {
    if (!is_var_builtin("DEBUG")) init_variables_stage1();
    init_commands();
    // Looked up after init_commands, so that the handler saved is the one TearDown has to give
    // back.
    SymbolStru *symbol = lookup_symbol("ECHO");
    owner_ = symbol ? symbol->builtin_command : nullptr;
    add_builtin_cmd_alias("ECHO", echo_standin);
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("LT_SCRIPT"), 1);
  }
  void TearDown() override {
    while (wind_index > depth_) destroy_local_stack();
    if (owner_)
      add_builtin_cmd_alias("ECHO", owner_);
    else
      delete_builtin_command("ECHO");
  }
  BuiltinCommand owner_ = nullptr;
  int depth_ = -1;
};

// Splitting into lines makes a mismatch easier to read and ignores whether the text ends in a
// newline.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(StatementScripts, OutputMatchesExpected) {
  namespace fs = std::filesystem;
  // The directory is found from the place of this source. It is made absolute because the compiler
  // may have been given a relative path.
  fs::path dir = fs::absolute(fs::path(__FILE__).parent_path() / "scripts");
  set_var_value(LOAD_PATH_VAR, dir.c_str(), 0);
  std::vector<fs::path> scripts;
  for (const auto &entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".script") scripts.push_back(entry.path());
  // A directory is listed in no fixed order, so sorting makes the scripts run in the same order
  // each time. That matters because they share one set of variables and aliases.
  std::sort(scripts.begin(), scripts.end());
  // Without this, an empty directory would pass with nothing compared.
  ASSERT_FALSE(scripts.empty());

  for (const fs::path &script : scripts) {
    // replace_extension changes the path it is called on, so it works on a copy of the script's
    // path.
    std::ifstream expected_file(fs::path(script).replace_extension(".expected"));
    ASSERT_TRUE(expected_file) << script;
    std::stringstream expected;
    expected << expected_file.rdbuf();

    std::string out = stdout_of([&] {
      char *args = malloc_strcdup(1, script.filename().c_str());
      load("LOAD", args, nullptr);
      new_free(&args);
      // Deferred statements run within the capture, so what a script defers is compared as part of
      // its own output and does not spill into the next one.
      do_defered_commands();
    });
    EXPECT_EQ(lines_of(out), lines_of(expected.str())) << script;
  }
}

}  // namespace
