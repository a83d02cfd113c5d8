// The global symbol table: case folding on the way in, the sides of one name, variable lookup
// order, stubs, collection of empty entries and the listings.
#include "symbol_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "alloc.h"
#include "arglist.h"
#include "compare.h"
#include "dstring.h"
#include "output.h"
#include "runtime_stack.h"
#include "test_output.h"
#include "vars.h"

namespace {

// Tests the global symbol table through its writers, lookups, removals and listings. Strings and
// arrays that the table hands out are copied into C++ values and freed by take() and names_of(),
// so the checks compare plain values and a null string reads as "(null)". Frame and FakeLoad hold
// a local stack frame and a replaced load function for the length of a scope. The table is shared
// by the whole test binary, so tests use kt_ names and remove what they add, and the test that
// empties the table does so in a child process.
std::string take(char *value) {
  std::string copy = value ? value : "(null)";
  new_free(&value);
  return copy;
}

// Set owned for the glob and subarray listings, whose strings belong to the caller. The pmatch
// listings hand out names that are not the caller's, so only the array is freed. Freeing those
// strings as well would damage the table's entries.
std::vector<std::string> names_of(char **array, int count, bool owned) {
  std::vector<std::string> names;
  for (int i = 0; i < count; i++) {
    names.emplace_back(array[i]);
    if (owned) new_free(&array[i]);
  }
  // An empty listing may be a null array, so the closing null is checked only when there is an
  // array.
  if (array) {
    EXPECT_EQ(array[count], nullptr);
  }
  new_free(&array);
  return names;
}

// This function and kt_function are registered and compared by address only; the tests never call
// them.
void kt_command(const char *, char *, const char *) {}
char *kt_function(char *) {
  return malloc_strcdup(1, "");
}
// This one does run, in the lookup-order test. It returns a heap string because the caller of
// get_variable frees the value.
char *kt_expando() {
  return malloc_strcdup(1, "from expando");
}

// A frame of its own, so that locals made by a test go away with it.
struct Frame {
  explicit Frame(const char *name) { EXPECT_EQ(make_local_stack(name), 1); }
  // The destructor also runs when a failed ASSERT leaves the test early, so the frame cannot stay
  // on the stack for later tests.
  ~Frame() { destroy_local_stack(); }
};

TEST(SymbolTable, NamesAreUpperCasedOnTheWayInAndBeforeLookups) {
  add_var_alias("kt_foo", "bar", 0);
  // lookup_symbol is given the folded, upper-case name throughout, while get_variable accepts any
  // spelling, as the loop below shows.
  SymbolStru *symbol = lookup_symbol("KT_FOO");
  ASSERT_NE(symbol, nullptr);
  EXPECT_STREQ(symbol->name, "KT_FOO");
  for (const char *spelling : {"kt_foo", "KT_FOO", "Kt_Foo"})
    EXPECT_EQ(take(get_variable(spelling)), "bar") << spelling;

  // ASSIGN foo bar, then ASSIGN FOO: still the one variable.
  add_var_alias("KT_FOO", "baz", 0);
  int count = 0;
  // The listing goes by prefix, so a second entry made by the new assignment would show up beside
  // the first.
  char **listed = glob_assign_alias("KT_FOO", &count, 0, 0, 0);
  EXPECT_EQ(names_of(listed, count, true), std::vector<std::string>{"KT_FOO"});
  EXPECT_EQ(take(get_variable("kt_foo")), "baz");

  // Brackets are turned into dots on the way in: kt_arr[one][two] is stored as KT_ARR.ONE.TWO, and
  // the dotted spelling deletes the same entry.
  add_var_alias("kt_arr[one][two]", "x", 0);
  EXPECT_NE(lookup_symbol("KT_ARR.ONE.TWO"), nullptr);
  delete_var_alias("kt_arr.one.two", 0);
  delete_var_alias("kt_foo", 0);
  EXPECT_EQ(lookup_symbol("KT_FOO"), nullptr);
  EXPECT_EQ(lookup_symbol("KT_ARR.ONE.TWO"), nullptr);
}

TEST(SymbolTable, OneNameHoldsEverySide) {
  // Static because the table keeps this very pointer, which the check of var below relies on.
  static IrcVariable variable{};
  add_builtin_cmd_alias("KT_SIDES", kt_command);
  add_builtin_func_alias("KT_SIDES", kt_function);
  add_builtin_expando("KT_SIDES", kt_expando);
  add_builtin_variable_alias("KT_SIDES", &variable);
  stdout_of([] { add_cmd_alias("kt_sides", nullptr, "echo body"); });
  add_var_alias("kt_sides", "value", 0);

  // A made-up non-null pointer, never followed. It shows that the lookup really writes null for an
  // alias without an argument list.
  ArgListT *arglist = reinterpret_cast<ArgListT *>(1);
  BuiltinCommand command = nullptr;
  EXPECT_STREQ(get_cmd_alias("KT_SIDES", &arglist, &command), "echo body");
  EXPECT_EQ(arglist, nullptr);
  EXPECT_EQ(command, kt_command);
  BuiltinFunction function = nullptr;
  get_func_alias("KT_SIDES", nullptr, &function);
  EXPECT_EQ(function, kt_function);
  BuiltinExpando expando = nullptr;
  IrcVariable *var = nullptr;
  EXPECT_STREQ(get_var_alias("KT_SIDES", &expando, &var), "value");
  EXPECT_EQ(expando, kt_expando);
  EXPECT_EQ(var, &variable);

  // Each removal leaves the other sides; the entry goes with the last one.
  delete_cmd_alias("kt_sides", 0);
  delete_var_alias("kt_sides", 0);
  // The user's alias is gone, so the body is null, but the built-in command is still reported
  // through the third argument.
  EXPECT_EQ(get_cmd_alias("KT_SIDES", nullptr, &command), nullptr);
  EXPECT_EQ(command, kt_command);
  delete_builtin_command("kt_sides");
  delete_builtin_function("KT_SIDES");
  delete_builtin_expando("KT_SIDES");
  // By now the built-in variable is the last side left, and it alone must keep the entry alive.
  ASSERT_NE(lookup_symbol("KT_SIDES"), nullptr);
  delete_builtin_variable("KT_SIDES");
  EXPECT_EQ(lookup_symbol("KT_SIDES"), nullptr);

  // A missing name answers with nulls and leaves the argument list slot alone.
  command = kt_command;
  arglist = reinterpret_cast<ArgListT *>(1);
  EXPECT_EQ(get_cmd_alias("KT_SIDES", &arglist, &command), nullptr);
  EXPECT_EQ(command, nullptr);
  EXPECT_EQ(arglist, reinterpret_cast<ArgListT *>(1));
  // Deleting a built-in that does not exist has to return quietly.
  delete_builtin_command("KT_NEVER_THERE");
}

// LOAD as a stub sees it: each file name is recorded, and a few names define things.
std::vector<std::string> loaded_files;

// Stands in for LOAD. The names it defines nothing for serve the tests of stubs that stay
// undefined.
void fake_load(const char *, char *args, const char *) {
  loaded_files.emplace_back(args);
  std::string files(args);
  if (files == "kt_lazy.irc") {
    add_cmd_alias("kt_lazy", nullptr, "loaded body");
    // Another stub met while this file loads is only removed.
    EXPECT_EQ(lookup_symbol("KT_OTHER"), nullptr);
  } else if (files == "kt_var.irc") {
    add_var_alias("kt_vstub", "loaded value", 0);
  }
}

// Routes stub loading to fake_load and empties the record, so a test sees only its own loads. The
// old function is put back when the object goes out of scope, also after a failed ASSERT.
struct FakeLoad {
  FakeLoad() {
    saved = symbol_table_outside.load;
    symbol_table_outside.load = fake_load;
    loaded_files.clear();
  }
  ~FakeLoad() { symbol_table_outside.load = saved; }
  void (*saved)(const char *, char *, const char *);
};

TEST(SymbolTable, ReportsOfWritersAndRemovals) {
  FakeLoad fake;
  // An array and not a literal, since parse_arglist takes a writable string. "a" has no count and
  // is reported as "a words 1".
  char declaration[] = "a, b words 2";
  // The cases run in order and build on each other: the value added first is removed by the second
  // case, so the third finds nothing. Messages differ in case because add_var_alias reports the
  // folded name where delete_var_alias reports it as typed, which is why an empty value yields
  // "KT_REP".
  struct Case {
    const char *what;
    std::function<void()> action;
    const char *expected;
  } cases[] = {
      {"assign", [] { add_var_alias("kt_rep", "one", 1); }, "Assign kt_rep added [one]\n"},
      {"assign removed", [] { delete_var_alias("kt_rep", 1); }, "Assign kt_rep removed\n"},
      {"no such assign", [] { delete_var_alias("kt_rep", 1); }, "No such assign: kt_rep\n"},
      {"empty value removes", [] { add_var_alias("kt_rep", "", 1); }, "No such assign: KT_REP\n"},
      {"alias", [] { add_cmd_alias("kt_rep", nullptr, "body"); }, "Alias\tkt_rep added [body]\n"},
      {"alias with arglist", [&] { add_cmd_alias("kt_rep", parse_arglist(declaration), "b2"); },
       "Alias\tkt_rep (a words 1, b words 2) added [b2]\n"},
      {"alias removed", [] { delete_cmd_alias("kt_rep", 1); }, "Alias kt_rep removed\n"},
      {"no such alias", [] { delete_cmd_alias("kt_rep", 1); }, "No such alias: kt_rep\n"},
      {"bad name", [] { add_var_alias("kt$rep", "x", 1); },
       "ASSIGN names may not contain '$' (You asked for [KT$REP])\n"},
      {"bad stub name", [] { add_var_stub_alias("kt$rep", "f"); },
       "Assign names may not contain '$' (You asked for [KT$REP])\n"},
      {"stub of FUNCTION_RETURN", [] { add_var_stub_alias("function_return", "f"); },
       "You may not stub the FUNCTION_RETURN variable.\n"},
      {"variable stub", [] { add_var_stub_alias("kt_rep", "f.irc"); },
       "Assign kt_rep stubbed to file f.irc\n"},
      {"alias stub", [] { add_cmd_stub_alias("kt_rep", "g.irc"); },
       "Alias kt_rep stubbed to file g.irc\n"},
  };
  for (const Case &c : cases) EXPECT_EQ(stdout_of(c.action), c.expected) << c.what;
  // A refused name must not leave an entry behind, neither from the assignment nor from the stub.
  EXPECT_EQ(lookup_symbol("KT$REP"), nullptr);
  // Looking the stubbed name up loads its files, which define nothing here: the name is gone.
  EXPECT_EQ(lookup_symbol("KT_REP"), nullptr);
}

TEST(SymbolTable, StubsLoadTheirFilesOnFirstUse) {
  FakeLoad fake;
  // The stub messages are captured only to keep them out of the test's output; their wording is
  // checked in the test above.
  stdout_of([] {
    add_cmd_stub_alias("kt_lazy", "kt_lazy.irc");
    add_cmd_stub_alias("kt_other", "kt_other.irc");
    add_var_stub_alias("kt_vstub", "kt_var.irc");
    add_cmd_stub_alias("kt_redef", "kt_redef.irc");
  });

  std::string shown = stdout_of([] {
    // This lookup is the first use, so it loads the file and must return the symbol as the file
    // defined it, with the stub mark cleared.
    SymbolStru *lazy = lookup_symbol("KT_LAZY");
    ASSERT_NE(lazy, nullptr);
    EXPECT_STREQ(lazy->user_command, "loaded body");
    EXPECT_EQ(lazy->user_command_stub, 0);
  });
  // KT_OTHER was looked up while kt_lazy.irc was loading. That removed its stub without loading
  // kt_other.irc, so only one file is recorded.
  EXPECT_EQ(loaded_files, std::vector<std::string>{"kt_lazy.irc"});
  EXPECT_EQ(lookup_symbol("KT_OTHER"), nullptr);

  EXPECT_EQ(take(get_variable("kt_vstub")), "loaded value");

  // Defining an alias over a stub loads the stub's file first; the new body wins.
  stdout_of([] { add_cmd_alias("kt_redef", nullptr, "mine"); });
  // The third load happened while the alias was being defined, since no lookup of kt_redef has
  // been made yet. The order also confirms that kt_other.irc was never loaded.
  EXPECT_EQ(loaded_files, (std::vector<std::string>{"kt_lazy.irc", "kt_var.irc", "kt_redef.irc"}));
  EXPECT_STREQ(get_cmd_alias("KT_REDEF", nullptr, nullptr), "mine");

  // A stub whose file defines nothing leaves the name undefined.
  stdout_of([] { add_cmd_stub_alias("kt_empty", "kt_nothing.irc"); });
  // The lookup itself triggers the load; as the file defines nothing, the stub goes and the name
  // with it.
  EXPECT_EQ(lookup_symbol("KT_EMPTY"), nullptr);

  for (const char *name : {"kt_lazy", "kt_redef"}) delete_cmd_alias(name, 0);
  delete_var_alias("kt_vstub", 0);
}

TEST(SymbolTable, VariableLookupOrder) {
  static IrcVariable variable{};
  // The type set below makes the value come from the integer, so $kt_setvar reads "42". Both
  // objects are static because the table holds a pointer to the variable and the variable one to
  // the cell.
  static builtin_variable cell{nullptr, 42};
  variable.type = kVarInt;
  variable.data = &cell;
  add_builtin_expando("KT_EXP", kt_expando);
  add_builtin_variable_alias("KT_SETVAR", &variable);
  // Environment names are matched as typed, without folding: "Kt_Env_Only" finds the value and
  // "kt_env_only" gives an empty string.
  setenv("Kt_Env_Only", "from env", 1);
  add_var_alias("kt_both", "global", 0);

  Frame frame("KT_LOOKUP");
  // The local hides the global of the same name. A plain name and one colon both find "local", and
  // two colons go past it to "global".
  add_local_alias("kt_both", "local", 0);
  struct Case {
    const char *name;
    const char *expected;
  } cases[] = {{"kt_both", "local"},       {":kt_both", "local"},  {"::kt_both", "global"},
               {"KT_EXP", "from expando"}, {"kt_setvar", "42"},    {"Kt_Env_Only", "from env"},
               {"kt_env_only", ""},        {"kt_nothing_here", ""}};
  for (const Case &c : cases) EXPECT_EQ(take(get_variable(c.name)), c.expected) << c.name;

  delete_var_alias("kt_both", 0);
  delete_builtin_expando("KT_EXP");
  delete_builtin_variable("KT_SETVAR");
  unsetenv("Kt_Env_Only");
}

TEST(SymbolTable, AssignmentScopes) {
  Frame frame("KT_SCOPES");
  // The local has to exist first: the first case shows an unprefixed assignment going to it and
  // creating no global.
  add_local_alias("kt_loc", "1", 0);
  // The rows run in sequence on the same two variables, so each one states both sides after all
  // the assignments so far. For example, row four changes the local to "4" while the global keeps
  // the "3" from row two.
  struct Case {
    const char *name;
    const char *value;
    const char *local;   // the local KT_LOC afterwards
    const char *global;  // the global KT_LOC afterwards (null: none)
  } cases[] = {
      {"kt_loc", "2", "2", nullptr},   // a visible local takes the assignment
      {"::kt_loc", "3", "2", "3"},     // two colons force the global
      {"kt_loc", "", "", "3"},         // an empty value keeps the local, without a value
      {":kt_loc", "4", "4", "3"},      // one colon forces a local
      {"::kt_loc", "", "4", nullptr},  // an empty global value removes the global
  };
  for (const Case &c : cases) {
    add_var_alias(c.name, c.value, 0);
    SymbolStru *local = find_local_alias("KT_LOC", nullptr);
    ASSERT_NE(local, nullptr) << c.name;
    // nonull lets a local that exists without a value compare equal to the empty string in the
    // table.
    EXPECT_STREQ(nonull(local->user_variable), c.local) << c.name << "=" << c.value;
    SymbolStru *global = lookup_symbol("KT_LOC");
    // EXPECT_STREQ treats two null pointers as equal, so a null in the table demands that no
    // global value is there.
    EXPECT_STREQ(global ? global->user_variable : nullptr, c.global) << c.name << "=" << c.value;
  }
}

TEST(SymbolTable, EmptyEntriesAreCollectedUnlessSnapshotsRemain) {
  add_var_alias("kt_gc", "v", 0);
  SymbolStru *symbol = lookup_symbol("KT_GC");
  ASSERT_NE(symbol, nullptr);
  // A snapshot attached by hand makes the entry non-empty even without a value, so deleting the
  // variable must not collect it.
  symbol->saved = make_new_Symbol("KT_GC");
  delete_var_alias("kt_gc", 0);
  ASSERT_EQ(lookup_symbol("KT_GC"), symbol);  // kept for its snapshot

  SymbolStru *snapshot = symbol->saved;
  // Detached before it is collected, so that the entry is not left pointing at freed memory. The
  // snapshot is in no table, hence the null table argument.
  symbol->saved = nullptr;
  EXPECT_EQ(GC_symbol(snapshot, nullptr, -1), 1);
  // Without a known index the entry is still taken out of its table before it is freed.
  EXPECT_EQ(GC_symbol(symbol, &globals, -1), 1);
  EXPECT_EQ(lookup_symbol("KT_GC"), nullptr);

  add_var_alias("kt_gc", "v", 0);
  // A result of 0 means the entry still holds something and stays; 1 above means it was freed.
  EXPECT_EQ(GC_symbol(lookup_symbol("KT_GC"), &globals, -1), 0);
  delete_var_alias("kt_gc", 0);
}

TEST(SymbolTable, ListingsHonourStartMaxretAndReverse) {
  for (const char *name : {"kt_p1", "kt_p2", "kt_p3", "kt_p4", "kt_p5", "kt_p6"})
    add_var_alias(name, "x", 0);
  struct Case {
    // A maxret of 0 means no limit. In reverse, start counts from the end: with start 2 the
    // listing skips KT_P6 and KT_P5, and a maxret of 3 then gives KT_P4, KT_P3 and KT_P2. A start
    // of 6 is past the last of the six names and gives nothing.
    int maxret, start, reverse;
    std::vector<std::string> expected;
  } cases[] = {
      {0, 0, 0, {"KT_P1", "KT_P2", "KT_P3", "KT_P4", "KT_P5", "KT_P6"}},
      {3, 2, 0, {"KT_P3", "KT_P4", "KT_P5"}},
      {3, 2, 1, {"KT_P4", "KT_P3", "KT_P2"}},
      {0, 4, 0, {"KT_P5", "KT_P6"}},
      {0, 6, 0, {}},
  };
  for (const Case &c : cases) {
    int count = -1;
    // The pmatch listing takes a wildcard pattern and the glob listing a bare prefix, yet both
    // must give the same names in the same order.
    char **pm = pmatch_assign_alias("kt_p*", &count, c.maxret, c.start, c.reverse);
    EXPECT_EQ(names_of(pm, count, false), c.expected) << c.maxret << " " << c.start;
    char **gl = glob_assign_alias("KT_P", &count, c.maxret, c.start, c.reverse);
    EXPECT_EQ(names_of(gl, count, true), c.expected) << c.maxret << " " << c.start;
  }
  // Starts at -1 so that the check for 0 proves the call sets the count even when it returns null.
  int count = -1;
  EXPECT_EQ(pmatch_cmd_alias("kt_p*", &count, 0, 0, 0), nullptr);
  EXPECT_EQ(count, 0);
  for (const char *name : {"kt_p1", "kt_p2", "kt_p3", "kt_p4", "kt_p5", "kt_p6"})
    delete_var_alias(name, 0);
}

TEST(SymbolTable, StructureMembers) {
  // kt_s.a has a value of its own and members below it, and must be listed once. kt_sx shares the
  // letters but has no dot after KT_S, so it is not a member of that structure.
  for (const char *name : {"kt_s.a", "kt_s.a.x", "kt_s.a.y", "kt_s.b", "kt_sx"})
    add_var_alias(name, "1", 0);
  stdout_of([] { add_cmd_alias("kt_s.c", nullptr, "body"); });
  struct Case {
    // 0 lists members that are aliases, 1 those that are variables, and 2 both together.
    int kind;
    std::vector<std::string> expected;
  } cases[] = {
      {0, {"KT_S.C"}},
      {1, {"KT_S.A", "KT_S.B"}},
      {2, {"KT_S.A", "KT_S.B", "KT_S.C"}},
  };
  for (const Case &c : cases) {
    int count = -1;
    char **members = get_subarray_elements("KT_S", &count, c.kind);
    EXPECT_EQ(names_of(members, count, true), c.expected) << c.kind;
  }
  // A prefix listing leaves out the members below it.
  int count = -1;
  // Of the names starting with KT_S, only KT_SX has no further dot after the prefix. In the same
  // way KT_S.A lists itself but not KT_S.A.X or KT_S.A.Y.
  char **top = glob_assign_alias("KT_S", &count, 0, 0, 0);
  EXPECT_EQ(names_of(top, count, true), std::vector<std::string>{"KT_SX"});
  char **below = glob_assign_alias("KT_S.A", &count, 0, 0, 0);
  EXPECT_EQ(names_of(below, count, true), std::vector<std::string>{"KT_S.A"});
  for (const char *name : {"kt_s.a", "kt_s.a.x", "kt_s.a.y", "kt_s.b", "kt_sx"})
    delete_var_alias(name, 0);
  delete_cmd_alias("kt_s.c", 0);
}

// Runs in a child process: the table it empties is shared with every other test of the binary.
void flush_and_exit() {
  // Unlike the static variables of the other tests, this one and its data come from new_malloc,
  // because the flush frees them.
  auto *variable = static_cast<IrcVariable *>(new_malloc(sizeof(IrcVariable)));
  *variable = IrcVariable{};
  variable->type = kVarStr;
  variable->data = static_cast<builtin_variable *>(new_malloc(sizeof(builtin_variable)));
  *variable->data = builtin_variable{nullptr, 0};
  malloc_strcpy(&variable->data->string, "value");
  add_builtin_variable_alias("KT_FLUSHED", variable);
  add_var_alias("kt_flush_var", "x", 0);
  flush_all_symbols();
  // Checks three things at once: the table is empty, the name cannot be found, and the variable's
  // own memory was released along with its entry.
  bool gone = globals.max == 0 && !lookup_symbol("KT_FLUSHED") && alloc_is_freed(variable);
  // The exit status is how the child reports to the parent test, which expects 0.
  exit(gone ? 0 : 1);
}

TEST(SymbolTable, FlushFreesEntriesAndTheirSetVariables) {
  EXPECT_EXIT(flush_and_exit(), testing::ExitedWithCode(0), "");
}

}  // namespace
