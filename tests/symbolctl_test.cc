// $aliasctl() and $symbolctl(): tables of requests and their answers over a table set up by
// script statements.
#include "symbolctl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc.h"
#include "script_test.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

namespace {

// One request and the exact text it must answer. Rows of a table run in order against the same
// symbol table, so a row may rest on what an earlier one changed; check the rows after it before
// moving or removing one.
struct Request {
  const char *input;
  const char *expected;
};

// Each test gets the script environment of ScriptTest with maxret at 0. The reset matters because
// a "maxret" request changes a global that caps later match listings: left at 2, it would cut a
// three-name list to two.
class SymbolctlTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    maxret = 0;
  }
  void TearDown() override {
    maxret = 0;
    ScriptTest::TearDown();
  }
  static void quietly(const std::string &statements) { run(statements); }
  // The handler takes a writable char pointer, hence the copy. Its answer is a heap string that
  // the caller owns, so the text is saved in result before new_free releases it. Running inside
  // stdout_of keeps anything the handler prints away from the test's own output.
  static std::string call(char *(*function)(char *), const std::string &input) {
    std::string copy = input;
    std::string result;
    stdout_of([&] {
      char *value = function(copy.data());
      result = value;
      new_free(&value);
    });
    return result;
  }
  // EXPECT_EQ does not stop at a mismatch, so the remaining rows still run, on whatever state the
  // failed row left. Look at the first failing request before the ones after it.
  static void expect_all(char *(*function)(char *), const std::vector<Request> &requests) {
    for (const Request &r : requests) EXPECT_EQ(call(function, r.input), r.expected) << r.input;
  }
};

TEST_F(SymbolctlTest, AliasctlReadsWritesAndLists) {
  // Three names share the prefix sca and one does not, so "match sca" must leave out SCB while the
  // pattern sc* takes it in.
  quietly("^assign sca1 one;^assign sca2 two;^assign sca3 three;^assign scb four");
  // The alias and the local also begin with sc, which shows that an assign listing does not mix in
  // other kinds of symbol.
  quietly("^alias scx echo x;^local scl local value");
  // A number before the operation skips that many matches: sc* fits SCA1, SCA2, SCA3 and SCB, so
  // "1 pmatch" starts at SCA2. "maxret" with a value answers the previous limit: 2 gives 0, then
  // 0x10 gives 2, and the bare form reads back 16. While the limit is 0 all three sca names are
  // listed; at 2 the list stops after SCA2. "exists" also answers 1 for echo, which no statement
  // here defines.
  expect_all(aliasctl, {
                           {"", ""},
                           {"assign get sca1", "one"},
                           {"as g sca2", "two"},
                           {"assign get nosuch", ""},
                           {"alias get scx", "echo x"},
                           {"alias exists echo", "1"},
                           {"alias exists noalias", "0"},
                           {"local get scl", "local value"},
                           {"assign getpackage sca1", ""},
                           {"assign setpackage sca1 mine", "1"},
                           {"assign getp sca1", "mine"},
                           {"assign setpackage nosuch x", "0"},
                           {"assign match sca", "SCA1 SCA2 SCA3"},
                           {"assign rmatch sca", "SCA3 SCA2 SCA1"},
                           {"assign pmatch sc?1", "SCA1"},
                           {"assign 1 pmatch sc*", "SCA2 SCA3 SCB"},
                           {"assign rpmatch sca*", "SCA3 SCA2 SCA1"},
                           {"local match sc", ""},
                           {"assign frob x", ""},
                           {"nothing get x", ""},
                           {"maxret 2", "0"},
                           {"assign match sca", "SCA1 SCA2"},
                           {"maxret 0x10", "2"},
                           {"maxret", "16"},
                       });
}

TEST_F(SymbolctlTest, AliasctlSetDefinesAndRemoves) {
  // Setting with no value removes the symbol and still answers 1, so the following "exists" row is
  // what shows the removal.
  expect_all(aliasctl, {{"assign set scs a value", "1"},
                        {"assign get scs", "a value"},
                        {"assign set scs", "1"},
                        {"assign exists scs", "0"},
                        {"alias set scs echo hi", "1"},
                        {"alias get scs", "echo hi"}});
}

TEST_F(SymbolctlTest, SymbolctlEntriesAndLevels) {
  // One name holds an alias and an assign together. The alias comes first here, yet "get sce 1"
  // lists ASSIGN first, which is the order "types" gives and not the order of definition.
  quietly("^alias sce (a) {echo $a};^assign sce v");
  // Stored values come back in normal form: the braces around the alias body are gone, and the
  // argument list (a) reads "a words 1". Asking for a kind the name lacks, a level past the last,
  // or an unknown name gives an empty answer, not an error.
  expect_all(symbolctl, {
                            {"types",
                             "ASSIGN ALIAS BUILTIN_COMMAND BUILTIN_FUNCTION BUILTIN_EXPANDO "
                             "BUILTIN_VARIABLE"},
                            {"get sce levels", "1"},
                            {"get sce 1", "ASSIGN ALIAS"},
                            {"get sce 1 alias value", "echo $a"},
                            {"get sce 1 alias arglist", "a words 1"},
                            {"get sce 1 alias stub", "0"},
                            {"get sce 1 assign value", "v"},
                            {"get echo 1", "BUILTIN_COMMAND"},
                            {"get cmdchars 1 builtin_variable type", "STR"},
                            {"get hold_slider 1 builtin_variable type", "INT"},
                            {"get sce 1 builtin_variable type", ""},
                            {"get sce 2", ""},
                            {"get nosuch levels", ""},
                            {"pmatch alias sc*", "SCE"},
                            {"pmatch * sce", "SCE"},
                            {"pmatch frob *", ""},
                            {"frob", ""},
                        });
  // Each push adds a level, so one level becomes three. Level 1 is the current one and the latest
  // push lies just below it: the assign at 2, the alias at 3.
  quietly("stack push alias sce;stack push assign sce");
  // Edits at level 1 must not reach the saved copies, so level 3 is read again after the change
  // and still holds "echo $a". The list "b, c" is split at the comma into two arguments of one
  // word each.
  expect_all(symbolctl, {{"get sce levels", "3"},
                         {"get sce 2", "ASSIGN"},
                         {"get sce 3 alias value", "echo $a"},
                         {"set sce 1 alias value echo changed", "1"},
                         {"set sce 1 alias stub x", ""},
                         {"set sce 1 alias arglist b, c", "1"},
                         {"get sce 1 alias arglist", "b words 1, c words 1"},
                         {"set sce 1 builtin_command x", ""},
                         {"get sce 3 alias value", "echo $a"},
                         {"get sce 1 alias value", "echo changed"}});
}

TEST_F(SymbolctlTest, CreateCheckAndDelete) {
  // The second check answers 0 where the first answered 1, so check itself changes the table, and
  // the delete after it finds nothing to remove.
  expect_all(symbolctl, {{"c scnew", "1"},
                         {"create scnew", "0"},
                         {"ch scnew", "1"},
                         {"check scnew", "0"},
                         {"delete scnew", "0"},
                         {"delete cmdchars", "0"},
                         {"delete cmdchars builtin_variable", "0"}});
  // An answer of 0 would not by itself prove that the built-in variable survived, so the table is
  // asked directly, with the name in the upper case that listings use.
  EXPECT_TRUE(is_var_builtin("CMDCHARS"));
  EXPECT_NE(lookup_symbol("CMDCHARS"), nullptr);

  quietly("^alias scd echo x;^assign scd 1");
  expect_all(symbolctl, {{"delete scd alias", "1"}, {"get scd 1", "ASSIGN"}});
  // An unknown kind still answers 1 but removes nothing: the assign left by the previous step is
  // still listed.
  expect_all(symbolctl, {{"delete scd frob", "1"}, {"get scd 1", "ASSIGN"}});
  expect_all(symbolctl, {{"delete scd", "1"}, {"get scd 1", ""}});
}

TEST_F(SymbolctlTest, ScriptSetVariables) {
  // A variable kind can be given only to a symbol that exists, so the first row fails and the same
  // request works after "create". Writing data answers 0 on success, unlike the other fields, so
  // the read after it is the real check. Changing the type discards the old data: 42 becomes empty
  // as str, and "text" becomes 0 as int. The number given to "pending" is read back through
  // "flags".
  expect_all(symbolctl, {
                            {"set scv 1 builtin_variable type int", ""},
                            {"create scv", "1"},
                            {"set scv 1 builtin_variable type int", "1"},
                            {"get scv 1", "BUILTIN_VARIABLE"},
                            {"set scv 1 builtin_variable data 42", "0"},
                            {"get scv 1 builtin_variable data", "42"},
                            {"set scv 1 builtin_variable type str", "1"},
                            {"get scv 1 builtin_variable data", ""},
                            {"set scv 1 builtin_variable data text", "0"},
                            {"set scv 1 builtin_variable type int", "1"},
                            {"get scv 1 builtin_variable orig_data", "0"},
                            {"get scv 1 builtin_variable data", "0"},
                            {"set scv 1 builtin_variable pending 3", "1"},
                            {"get scv 1 builtin_variable flags", "3"},
                            {"set scv 1 builtin_variable pending x", ""},
                            {"set scv 1 builtin_variable script echo hi", "1"},
                            {"get scv 1 builtin_variable script", "echo hi"},
                            {"set scv 1 builtin_variable func 1", ""},
                            {"set scv 1 builtin_variable type frob", ""},
                            {"get scv 1 builtin_variable func", "0"},
                            {"set cmdchars 1 builtin_variable data x", ""},
                            {"set hold_slider 1 builtin_variable type str", ""},
                            {"delete scv", "1"},
                            {"get scv levels", ""},
                        });
  // The refused write to cmdchars must have left its value alone. The null test is needed because
  // a std::string cannot be built from a null pointer.
  EXPECT_EQ(get_string_var(CMDCHARS_VAR) ? std::string(get_string_var(CMDCHARS_VAR)) : "", "/");
}

}  // namespace
