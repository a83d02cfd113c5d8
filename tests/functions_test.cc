// Function calls: the name and argument rules of call_function, target choice by colons, unknown
// and not-yet-built names, the result check, the table's registration, the introspection
// functions and the keyword-argument reader.
#include "functions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "arglist.h"
#include "compare.h"
#include "dstring.h"
#include "function_table.h"
#include "output.h"
#include "panic.h"
#include "runtime_stack.h"
#include "symbol_table.h"
#include "vars.h"
#include "words.h"
#include "xdebug.h"

namespace {

// Runs body with standard output captured and returns what it printed, one element for each line.
// The newline at the end adds no element, but a blank line stays as "", so callers can check the
// exact output. Captures cannot nest, so body must not call shown_by() itself.
std::vector<std::string> shown_by(const std::function<void()> &body) {
  testing::internal::CaptureStdout();
  body();
  std::istringstream in(testing::internal::GetCapturedStdout());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The input each call of the probe handlers received.
std::vector<std::string> probe_inputs;

// $ZTWORD(n words...): word n, read the way every handler reads its arguments.
char *ztword(char *input) {
  // The input is copied before the word readers run, so probe_inputs holds the text as the handler
  // got it.
  probe_inputs.push_back(input);
  char *rest = input;
  char *number = universal_next_arg_count(rest, &rest, 1, 3, -1, "\"");
  intmax_t n = number ? strtoimax(number, nullptr, 0) : 0;
  char *word = nullptr;
  // Runs n+1 times, so word 0 is the first word after the number: for "1 a b c" the passes read
  // "a", then "b". A negative n reads nothing and the answer is "".
  for (intmax_t i = 0; i <= n; i++) word = universal_next_arg_count(rest, &rest, 1, 3, -1, "\"");
  return malloc_strcdup(1, word ? word : "");
}
// Gives call_function() a result that is no block of the allocator, for the panic test.
char *ztnull(char *) {
  return nullptr;
}
char *ztexpando() {
  return malloc_strcdup(1, "expando-value");
}
// Does nothing when run; the introspection test needs only its name in the command table.
void ztcommand(const char *, char *, const char *) {}
// ZTRETURN text: the innermost function returns text.
void ztreturn(const char *, char *args, const char *) {
  add_local_alias("FUNCTION_RETURN", args, 0);
}

// A name and its handler, kept in a table so that SetUp() and TearDown() add and remove the same
// names.
struct ProbeRow {
  const char *name;
  BuiltinFunction func;
};
const ProbeRow kProbes[] = {{"ZTWORD", ztword}, {"ZT.A", ztword}, {"ZTNULL", ztnull}};

// Gives each test the full built-in table, the probe handlers, an empty probe_inputs and one local
// stack frame. Aliases, commands and expandos that a test adds are its own to delete, since
// TearDown() does not know them.
class FunctionsTest : public testing::Test {
 protected:
  // The probes go in after init_functions(), next to the real built-ins. x_debug is saved here
  // because some tests switch bits on and do not switch them off.
  void SetUp() override {
    init_variables_stage1();
    init_functions();
    for (const ProbeRow &probe : kProbes) add_builtin_func_alias(probe.name, probe.func);
    probe_inputs.clear();
    saved_debug_ = x_debug;
    make_local_stack("TOP");
  }
  void TearDown() override {
    // Takes down the "TOP" frame made in SetUp(), so frames do not pile up from test to test.
    destroy_local_stack();
    x_debug = saved_debug_;
    set_var_value(DEBUG_VAR, "0", 0);
    for (const ProbeRow &probe : kProbes) delete_builtin_function(probe.name);
    // The table's own rows go too, because the next SetUp() registers all of them again through
    // init_functions().
    for (const BuiltinFunctionRow *row = built_in_functions; row->name; row++)
      delete_builtin_function(row->name);
  }

  // call_function on a writable copy of text; the result as a std::string (freed).
  static std::string call(const char *text, const char *args = nullptr) {
    // call_function() gets a heap copy because it takes writable text, and the cases pass string
    // literals.
    char *name = malloc_strcdup(1, text);
    char *result = call_function(name, args);
    // Needs a non-null result. ZTNULL does not get this far, as call_function() panics on its
    // result first.
    std::string value = result;
    new_free(&result);
    new_free(&name);
    return value;
  }

  uint32_t saved_debug_ = 0;
};

TEST_F(FunctionsTest, CallsCutTheNameAndArguments) {
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {
      {"ZTWORD(1 a b c)", "b"},
      {"ztword(1 a b c)", "b"},  // the name is upper-cased before lookup
      {"ZTWORD(0 x) trailing", "x"},
      {"ZTWORD(1 (a) b)", "b"},  // nested parentheses stay in the arguments
      {"ZTWORD", ""},            // no parentheses: no arguments
      {"ZT[a](0 sub)", "sub"},   // ZT[a] is ZT.A
      {"::ZTWORD(0 x)", "x"},
      {":::ZTWORD(0 x)", "x"},
      {":ZTWORD(0 x)", ""},  // one colon reaches only a user function, and there is none
  };
  for (const Case &c : cases) EXPECT_EQ(call(c.text), c.expected) << c.text;
}

TEST_F(FunctionsTest, UnmatchedParenthesisIsYelledAndTheRestIsTheArguments) {
  std::string result;
  // The result is only stored inside the capture and compared after it, so a failure message is
  // not swallowed with the captured output.
  std::vector<std::string> lines = shown_by([&] { result = call("ZTWORD(0 x"); });
  EXPECT_EQ(result, "x");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Unmatched lparen in function call [ZTWORD(0 x]");
}

TEST_F(FunctionsTest, UnknownNamesGiveEmptyWithoutRunningAnything) {
  std::vector<std::string> texts = {"NOSUCH(1 a b)", ":NOSUCH()", "::NOSUCH()", ":::NOSUCH()"};
  for (const std::string &text : texts) {
    std::vector<std::string> lines = shown_by([&] { EXPECT_EQ(call(text.c_str()), "") << text; });
    EXPECT_TRUE(lines.empty()) << text;
  }
  // The unknown names must not fall through to a probe handler; SetUp() emptied the list, so any
  // entry would come from the calls above.
  EXPECT_TRUE(probe_inputs.empty());

  x_debug |= kXdebugUnknown;
  std::vector<std::string> lines = shown_by([] { EXPECT_EQ(call("nosuch(x)"), ""); });
  // The report has the name in upper case and without its arguments: "nosuch(x)" is shown as
  // [NOSUCH].
  EXPECT_EQ(lines, std::vector<std::string>{"Function call to non-existant alias [NOSUCH]"});
}

TEST_F(FunctionsTest, DebugBitFourReportsEveryResult) {
  set_var_value(DEBUG_VAR, "4", 0);
  std::vector<std::string> lines = shown_by([] {
    EXPECT_EQ(call("ZTWORD(1 a b)"), "b");
    EXPECT_EQ(call("NOSUCH(z)"), "");
  });
  // An unknown name is reported as well, with nothing after "returned ", so the blank at the end
  // of the second line is part of the expected text.
  EXPECT_EQ(lines, (std::vector<std::string>{"Function ZTWORD(1 a b) returned b",
                                             "Function NOSUCH(z) returned "}));
}

// panic_recovery_point() returns false when its body panicked, which becomes exit code 3. A call
// that came back normally would exit with 0 and fail the test, as would death by a signal.
TEST_F(FunctionsTest, ResultThatIsNoBlockOfTheAllocatorPanicsNamingTheCall) {
  // In a child of its own: the allocator's report goes to standard output, which is sent to the
  // standard error that the death test reads.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        bool finished = panic_recovery_point([] { call("ZTNULL(some args)"); });
        exit(finished ? 0 : 3);
      },
      testing::ExitedWithCode(3), "Because of: \\[\\$ZTNULL\\(some args\\)\\]");
}

TEST_F(FunctionsTest, EveryHandlerOfTheTableIsRegistered) {
  std::set<std::string> names;
  int rows = 0;
  for (const BuiltinFunctionRow *row = built_in_functions; row->name; row++, rows++) {
    std::string name = row->name;
    // insert() reports false for a name already in the set, which catches two rows with the same
    // name.
    EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    char upper_name[64];
    snprintf(upper_name, sizeof upper_name, "%s", row->name);
    // call_function() upper-cases a name before the lookup, so a row with a lower-case letter
    // could not be reached by a call. The buffer holds 63 characters; a longer name would be cut
    // and fail here too.
    EXPECT_STREQ(upper(upper_name), row->name);
    BuiltinFunction registered = nullptr;
    get_func_alias(row->name, nullptr, &registered);
    EXPECT_EQ(registered, row->func) << name;
    EXPECT_EQ(func_exist(row->name), 1) << name;
  }
  // An exact count: adding or removing a table row means changing this number.
  EXPECT_EQ(rows, 303);
  for (const char *wired : {"XDEBUG", "LEVELCTL", "TIMERCTL", "GETSET", "GETSETS", "FNEXIST"})
    EXPECT_EQ(func_exist(wired), 1) << wired;
}

TEST_F(FunctionsTest, IntrospectionFunctions) {
  add_builtin_cmd_alias("ZTCMD", ztcommand);
  add_builtin_expando("ZTX", ztexpando);
  // The CHECK_CODE rows cover its answers: 0 for one bracketed block with blanks allowed around
  // it, -1 when the text does not open with a bracket, -2 when the block is not closed, -3 when
  // text follows it. The \xff rows check that a byte above 127 is not taken for a blank.
  // GETFUNCTIONS answers pattern by pattern, so a name asked for twice comes twice.
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {
      {"FNEXIST(fnexist)", "1"},
      {"FNEXIST(nosuch)", "0"},
      {"FNEXIST()", ""},
      {"GETFUNCTIONS(ZTW*)", "ZTWORD"},
      {"GETFUNCTIONS(ZTWORD ZTWORD)", "ZTWORD ZTWORD"},
      {"GETFUNCTIONS(ZTN* NOMATCH* ZTW*)", "ZTNULL ZTWORD"},
      {"GETFUNCTIONS(NOMATCH*)", ""},
      {"GETCOMMANDS(ZTC*)", "ZTCMD"},
      {"GETSETS(ALWAYS_SPLIT_BIGGEST BANNER*)", "ALWAYS_SPLIT_BIGGEST BANNER BANNER_EXPAND"},
      {"GETSETS(NOMATCH*)", ""},
      {"GETSET(beep)", "ON"},
      {"GETSET(no_such_variable)", ""},
      {"BUILTIN_EXPANDO(ZTX)", "expando-value"},
      {"FIX_ARGLIST(a,b words 2,...)", "a words 1, b words 2, ..."},
      {"FIX_ARGLIST()", ""},
      {"CHECK_CODE({echo hi})", "0"},
      {"CHECK_CODE(  (x) )", "0"},
      {"CHECK_CODE({echo)", "-2"},
      {"CHECK_CODE({a} b)", "-3"},
      {"CHECK_CODE(echo)", "-1"},
      {"CHECK_CODE()", "-1"},
      {"CHECK_CODE(\xff{a})", "-1"},
      {"CHECK_CODE({a}\xff)", "-3"},
      {"CEXIST()", ""},
      {"CEXIST(ztcmd)", "1"},
      {"CEXIST(fnexist)", "0"},
      {"CEXIST(ztcexist)", "1"},  // a command alias can be typed as well
  };
  // Run inside shown_by() only to keep any message about the new alias out of the test output.
  shown_by([] { add_cmd_alias("ZTCEXIST", nullptr, "echo alias"); });
  for (const Case &c : cases) EXPECT_EQ(call(c.text), c.expected) << c.text;
  shown_by([] { delete_cmd_alias("ZTCEXIST", 0); });
  delete_builtin_command("ZTCMD");
  delete_builtin_expando("ZTX");
}

TEST_F(FunctionsTest, UserFunctionsAndTargetChoiceByColons) {
  add_builtin_cmd_alias("ZTRETURN", ztreturn);
  char declaration[] = "first, rest";
  shown_by([&] {
    add_cmd_alias("ZTWORD", nullptr, "ZTRETURN alias $*");
    add_cmd_alias("ZTUSER", nullptr, "ZTRETURN user $*");
    // With the declaration "first, rest" the call ZTARGS(a b c) sets $first to "a", which ZTRETURN
    // hands back.
    add_cmd_alias("ZTARGS", parse_arglist(declaration), "ZTRETURN $first");
    add_cmd_alias("ZTCALLED", nullptr, "ZTRETURN $functioncall()");
  });
  // ZTWORD exists both as a built-in and as an alias, so the answer tells which one ran: "x" from
  // the built-in, "alias 0 x" from the alias. ZTUSER is an alias only, so two colons, which skip
  // user functions, give "".
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {
      {"ZTWORD(0 x)", "x"},  // the built-in goes first
      {"::ZTWORD(0 x)", "x"},      {":::ZTWORD(0 x)", "x"},      {":ZTWORD(0 x)", "alias 0 x"},
      {"ZTUSER(a b)", "user a b"}, {":ZTUSER(a b)", "user a b"}, {"::ZTUSER(a b)", ""},
      {"ZTARGS(a b c)", "a"},      {"ZTCALLED()", "1"},          {"FUNCTIONCALL()", "0"},
  };
  for (const Case &c : cases) EXPECT_EQ(call(c.text), c.expected) << c.text;
  // A ZTWORD alias left behind would give the ":ZTWORD(0 x)" row of CallsCutTheNameAndArguments a
  // user function to reach.
  shown_by([] {
    for (const char *name : {"ZTWORD", "ZTUSER", "ZTARGS", "ZTCALLED"}) delete_cmd_alias(name, 0);
  });
  delete_builtin_command("ZTRETURN");
}

TEST_F(FunctionsTest, ArgumentsAreExpandedOnceAndOnlyForAKnownTarget) {
  EXPECT_EQ(call("NOSUCH($ZTWORD(0 y))"), "");
  EXPECT_TRUE(probe_inputs.empty());
  // The inner call gets "0 $y", since $$ expands to one $, and returns "$y". The outer handler
  // must then see "0 $y" as well; a second expansion would have replaced $y with the variable's
  // value.
  EXPECT_EQ(call("ZTWORD(0 $ZTWORD(0 $$y))"), "$y");
  EXPECT_EQ(probe_inputs, (std::vector<std::string>{"0 $y", "0 $y"}));
  // The second argument of call_function() is what $* stands for: the handler gets "1 first
  // second" and picks word 1.
  EXPECT_EQ(call("ZTWORD(1 $*)", "first second"), "second");
}

// ---- Keyword arguments --------------------------------------------------------------------------

struct KwargValues {
  char *text = nullptr;
  // The -7 in the number fields marks a value that parse_kwargs() has not written; no case expects
  // -7 as a converted value.
  int64_t integer = -7;
  long double real = -7;
  int flag = -7;
  ~KwargValues() { new_free(&text); }
};

// Reads json with one required descriptor of each type, all under the key "v".
int read_kwargs(const char *json, KwargValues *out) {
  // One JSON value is read four ways in a single call. The last field is 0, so a missing key is
  // passed over: {"other":1} leaves all four values as they were. The row with a null key ends the
  // table.
  kwargs rows[] = {{"v", kKwargString, &out->text, 0},
                   {"v", kKwargInteger, &out->integer, 0},
                   {"v", kKwargDouble, &out->real, 0},
                   {"v", kKwargBoolean, &out->flag, 0},
                   {nullptr, 0, nullptr, 0}};
  return parse_kwargs(rows, json);
}

TEST(FunctionsKwargsTest, ValuesByKindAndType) {
  // A null text means the string is not compared, as for the long digits of 1e300. Fractions are
  // cut towards zero, so -2.9 gives the integer -2. As a flag, "no" is 1, while "0" and "" are 0.
  struct Case {
    const char *json;
    const char *text;
    int64_t integer;
    long double real;
    int flag;
  } cases[] = {
      {R"({"v":"0x1f"})", "0x1f", 31, 31, 1},
      {R"({"v":"no"})", "no", 0, 0, 1},
      {R"({"v":"0"})", "0", 0, 0, 0},
      {R"({"v":""})", "", -7, -7, 0},  // a string without text leaves numbers alone
      {R"({"v":"2.5"})", "2.5", 2, 2.5, 1},
      {R"({"v":1.5})", "1.500000", 1, 1.5, 1},
      {R"({"v":-2.9})", "-2.900000", -2, -2.9L, 1},
      {R"({"v":0})", "0.000000", 0, 0, 0},
      {R"({"v":1e300})", nullptr, INT64_MAX, 1e300, 1},  // held at the end of the range
      {R"({"v":true})", "1", 1, 1, 1},
      {R"({"v":false})", "0", 0, 0, 0},
      {R"({"v":null})", "", 0, 0, 0},
      {R"({"v":[1]})", "<unsupported array>", 0, 0, 0},
      {R"({"v":{"a":1}})", "<unsupported dict>", 0, 0, 0},
      {R"({"V":"x"})", "x", 0, 0, 1},  // keys match without regard to case
      {R"({"other":1})", "keep", -7, -7, -7},
  };
  for (const Case &c : cases) {
    KwargValues values;
    // The string starts as "keep", so a case can tell an untouched string from one set to "".
    malloc_strcpy(&values.text, "keep");
    ASSERT_EQ(read_kwargs(c.json, &values), 0) << c.json;
    if (c.text) {
      EXPECT_STREQ(values.text, c.text) << c.json;
    }
    EXPECT_EQ(values.integer, c.integer) << c.json;
    // The tolerance grows with the expected value: 1e-9 for 0, about 3.2e-8 for 31. A fixed one
    // would be useless at 1e300, where neighbouring doubles lie far apart.
    EXPECT_NEAR((double)values.real, (double)c.real, 1e-9 * (1 + std::abs((double)c.real)))
        << c.json;
    EXPECT_EQ(values.flag, c.flag) << c.json;
  }
}

TEST(FunctionsKwargsTest, InvalidJsonChangesNothingAndMissingRequiredKeysAreSaid) {
  // These tests have no fixture, so the variables are set up here, before the first message is
  // shown.
  init_variables_stage1();
  KwargValues values;
  std::vector<std::string> lines = shown_by([&] {
    EXPECT_EQ(read_kwargs("{\"v\": oops}", &values), -1);
    EXPECT_EQ(parse_kwargs(nullptr, "{}"), 0);
  });
  EXPECT_EQ(values.text, nullptr);
  EXPECT_EQ(values.integer, -7);
  EXPECT_EQ(lines, (std::vector<std::string>{"Error before: oops}", ""}));

  int64_t number = 5;
  // The last field is 1 for a required key. "empty" is present, but "" yields no number, so it is
  // reported like the absent "need"; "optional" is absent without a word. The call still returns 0
  // and number stays 5.
  kwargs rows[] = {{"need", kKwargInteger, &number, 1},
                   {"empty", kKwargInteger, &number, 1},
                   {"optional", kKwargInteger, &number, 0},
                   {nullptr, 0, nullptr, 0}};
  lines = shown_by([&] { EXPECT_EQ(parse_kwargs(rows, R"({"empty":""})"), 0); });
  EXPECT_EQ(number, 5);
  EXPECT_EQ(lines, (std::vector<std::string>{"*** kwarg need not found or was invalid",
                                             "*** kwarg empty not found or was invalid"}));
}

}  // namespace
