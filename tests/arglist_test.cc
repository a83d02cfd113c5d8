// Argument lists: parsing declarations (shown back through print_arglist), binding a call's
// words to the parameters, copying and freeing.
#include "arglist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "output.h"
#include "panic.h"
#include "runtime_stack.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"
#include "xdebug.h"

namespace {

// Takes argument lists from declaration text to bound local variables. parse hands parse_arglist a
// heap copy and frees it at once, so the checks that follow also need a list that keeps no pointer
// into that text. printed does the same for the heap text of print_arglist. The binding tests swap
// in their own expansion function, open a local stack frame, let prepare_alias_call move a cursor
// through the arguments, and then look the locals up by upper-case name before the frame is
// destroyed.
ArgListT *parse(const char *declaration) {
  char *text = malloc_strcdup(1, declaration);
  ArgListT *list = parse_arglist(text);
  new_free(&text);
  return list;
}

// A null text becomes "(null)", so the table can state the result of an empty declaration as an
// ordinary string.
std::string printed(const ArgListT *list) {
  char *text = print_arglist(list);
  std::string copy = text ? text : "(null)";
  new_free(&text);
  return copy;
}

TEST(Arglist, ParsedDeclarationsPrintBack) {
  struct Case {
    const char *declaration;
    const char *printed;
  } cases[] = {
      {"a, b", "a words 1, b words 1"},
      {"a, b, ...", "a words 1, b words 1, ..."},
      {"a, VOID", "a words 1, void"},
      {"a, void, b", "a words 1, void"},
      {"..., a", "..."},
      {"void", "void"},
      {"", "(null)"},
      {" , ,", "(null)"},
      {"  Nick  ,rest", "Nick words 1, rest words 1"},
      {"a WORDS 3", "a words 3"},
      {"a uwords 2, b dwords 1, c qwords 4", "a uwords 2, b dwords 1, c qwords 4"},
      {"a default \"x y\" words 2", "a words 2 default x y"},
      {"a default $0", "a words 1 default $0"},
      {"a words", "a words 1"},  // a modifier without a value is ignored
  };
  for (const Case &c : cases) {
    ArgListT *list = parse(c.declaration);
    EXPECT_EQ(printed(list), c.printed) << c.declaration;
    ArgListT *copy = clone_arglist(list);
    EXPECT_EQ(printed(copy), c.printed) << c.declaration;
    // The copy goes first and the original after it, so a string shared between the two would be
    // freed twice here.
    destroy_arglist(&copy);
    destroy_arglist(&list);
    EXPECT_EQ(list, nullptr);
  }
  EXPECT_EQ(clone_arglist(nullptr), nullptr);
  EXPECT_EQ(print_arglist(nullptr), nullptr);
  destroy_arglist(nullptr);
}

TEST(Arglist, ParseComplaints) {
  ArgListT *list = nullptr;
  // An unknown modifier is skipped together with its value: bogus takes the 1 with it, and words 2
  // still applies to a. The output is compared whole, so a second complaint about the 1 would
  // fail.
  EXPECT_EQ(stdout_of([&] { list = parse("a bogus 1 words 2, b"); }),
            "Bad arglist parameter modifier bogus -- did you forget to put a comma before this "
            "variable names?\n");
  EXPECT_EQ(printed(list), "a words 2, b words 1");
  destroy_arglist(&list);

  std::string many;
  // Builds p0 to p32, 33 names, which is more than a list holds.
  for (int i = 0; i < 33; i++) many += "p" + std::to_string(i) + ",";
  EXPECT_EQ(stdout_of([&] { list = parse(many.c_str()); }),
            "Too many arguments in argument list -- ignoring the rest\n");
  int count = 0;
  while (list->vars[count]) count++;
  // The names kept are p0 to p30. The counting loop depends on the null entry that follows the
  // last name, here vars[31].
  EXPECT_EQ(count, 31);
  EXPECT_STREQ(list->vars[30], "p30");
  destroy_arglist(&list);

  testing::internal::CaptureStderr();
  // panic_recovery_point returns false when the function it runs panics, which lets the test go on
  // and read the message from stderr.
  bool completed = panic_recovery_point([] { parse_arglist(nullptr); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(completed);
  EXPECT_NE(err.find("parse_arglist: arglist is NULL and it shouldn't be."), std::string::npos)
      << err;
}

// Expansion as a default sees it: the default text, then the $* it was expanded against in <>.
char *fake_expand(const char *text, const char *args) {
  // The leading 4 is the number of strings that follow. Default text two with no arguments left
  // gives two<>.
  return malloc_strcdup(4, text, "<", args, ">");
}

// Binding with the stand-in expansion, so that what defaults become is this module's doing alone.
class ArglistBinding : public testing::Test {
 protected:
  void SetUp() override {
    // The pointer is shared by the whole program, so the previous one is kept here and put back in
    // TearDown for the tests that run later.
    saved_ = arglist_outside.expand;
    arglist_outside.expand = fake_expand;
  }
  void TearDown() override { arglist_outside.expand = saved_; }
  char *(*saved_)(const char *, const char *) = nullptr;
};

// Without a closing ... the last parameter takes everything left, whatever its count: "a words 2"
// on 1 2 3 binds all three words. With ... it takes exactly two and leaves 3 in the rest. void
// binds nothing but still uses the arguments up.
TEST_F(ArglistBinding, CallsBindParametersAndLeaveTheRest) {
  using Bindings = std::vector<std::pair<const char *, const char *>>;
  struct Case {
    const char *declaration;
    const char *args;
    Bindings bound;
    const char *rest;  // $* afterwards
  } cases[] = {
      {"a, b", "1 2 3", {{"A", "1"}, {"B", "2 3"}}, ""},
      {"a, b, ...", "1 2 3", {{"A", "1"}, {"B", "2"}}, "3"},
      {"a, void", "1 2 3", {{"A", "1"}}, ""},
      {"a words 2", "1 2 3", {{"A", "1 2 3"}}, ""},
      {"a words 2, ...", "1 2 3", {{"A", "1 2"}}, "3"},
      {"a, b default two, c", "", {{"A", ""}, {"B", "two<>"}, {"C", ""}}, ""},
      {"a default one, ...", "  ", {{"A", "one<>"}}, ""},
      {"a dwords 1, b", "\"hello world\" x", {{"A", "hello world"}, {"B", "x"}}, ""},
      {"a qwords 1, b", "\"hello world\" x", {{"A", "\"hello world\""}, {"B", "x"}}, ""},
      {"a uwords 1, b", "\"hello world\" x", {{"A", "\"hello"}, {"B", "world\" x"}}, ""},
      {"a, ...", "\"hello world\" x", {{"A", "\"hello"}}, "world\" x"},
      {"void", "1 2", {}, ""},
      {"...", "1 2", {}, "1 2"},
  };
  for (const Case &c : cases) {
    // A fresh frame for each row keeps the locals of one declaration from being found, or counted,
    // in the next.
    ASSERT_EQ(make_local_stack("KT_CALL"), 1);
    ArgListT *list = parse(c.declaration);
    char *args = malloc_strcdup(1, c.args);
    // The cursor moves along the buffer while args keeps its start, which is the pointer that has
    // to be freed.
    char *cursor = args;
    prepare_alias_call(list, &cursor);
    for (const auto &[name, value] : c.bound) {
      SymbolStru *local = find_local_alias(name, nullptr);
      ASSERT_NE(local, nullptr) << c.declaration << " / " << name;
      EXPECT_STREQ(local->user_variable, value) << c.declaration << " / " << name;
    }
    // Catches locals beyond the expected ones, which the lookups by name would miss. For void and
    // for ... alone the count must be 0.
    EXPECT_EQ(call_stack[wind_index].alias.max, static_cast<int>(c.bound.size())) << c.declaration;
    // Read before args is freed, because the cursor still points into that buffer.
    EXPECT_STREQ(cursor, c.rest) << c.declaration;
    new_free(&args);
    destroy_arglist(&list);
    destroy_local_stack();
  }
}

TEST_F(ArglistBinding, DefaultsAreExpandedAgainstTheUnconsumedArguments) {
  ASSERT_EQ(make_local_stack("KT_DEFAULTS"), 1);
  // B's word is an empty quoted word, so B takes its default while "3" is still to come.
  ArgListT *list = parse("a, b dwords 1 default $*, ...");
  char args[] = "1 \"\" 3";
  char *cursor = args;
  prepare_alias_call(list, &cursor);
  EXPECT_STREQ(find_local_alias("A", nullptr)->user_variable, "1");
  // The part in <> shows when the default was expanded: B's own empty word is already gone.
  // Expanding before taking it would have put the two quotes in front of the 3.
  EXPECT_STREQ(find_local_alias("B", nullptr)->user_variable, "$*<3>");
  EXPECT_STREQ(cursor, "3");
  destroy_arglist(&list);
  destroy_local_stack();
}

TEST_F(ArglistBinding, DwordSwitchMakesPlainWordsHonourQuotes) {
  uint32_t saved = x_debug;
  x_debug |= kXdebugDword;
  ASSERT_EQ(make_local_stack("KT_DWORD"), 1);
  ArgListT *list = parse("a, b words 2, ...");
  char args[] = "\"one two\" \"three four\" five six";
  char *cursor = args;
  prepare_alias_call(list, &cursor);
  // The switch is global and matters only to the call above, so it goes back before the results
  // are checked.
  x_debug = saved;
  EXPECT_STREQ(find_local_alias("A", nullptr)->user_variable, "one two");
  // A's single word loses its quotes, but a value of two words keeps them, and "three four" counts
  // as one of the two.
  EXPECT_STREQ(find_local_alias("B", nullptr)->user_variable, "\"three four\" five");
  EXPECT_STREQ(cursor, "six");
  destroy_arglist(&list);
  destroy_local_stack();

  // A null list binds nothing and leaves the arguments.
  char untouched[] = "x y";
  cursor = untouched;
  prepare_alias_call(nullptr, &cursor);
  // Compares the pointers and not the text: the cursor must not have moved at all.
  EXPECT_EQ(cursor, untouched);
}

}  // namespace
