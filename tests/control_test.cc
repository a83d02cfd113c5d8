// Control-flow commands: the group reader, the branches of IF and UNLESS, every loop with BREAK and
// CONTINUE, SWITCH, REPEAT and the commands' syntax messages. The loops run against a small
// stand-in interpreter (statements below), so the counters and the order of passes are what is
// tested, not the expression evaluator or the statement runner.
#include "control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "alloc.h"
#include "commands.h"
#include "compare.h"
#include "dstring.h"
#include "expr.h"
#include "irc.h"
#include "numbers.h"
#include "output.h"
#include "runtime_stack.h"
#include "statement.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

namespace {

// ---- The stand-in interpreter -------------------------------------------------------------------
// Statements: "echo TEXT" (recorded, "$NAME" and "$*" replaced), "inc NAME", "dbl NAME",
// "@ NAME = N", "@ NAME++", "break", "continue", "return", a "{...}" block, and the control-flow
// commands themselves. Conditions: "A OP B" with OP one of < <= > >= == + (A and B numbers or
// local names), or any other text as it stands.

std::vector<std::string> transcript;

// Lets conditions mix numbers and names: a word that starts with a digit or a minus sign stands
// for itself, anything else is looked up as a variable. The looked-up value belongs to this
// function, so it is copied into a string before being freed.
std::string value_of(const std::string &word) {
  if (word.empty() || isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-') return word;
  char *value = get_variable(word.c_str());
  std::string copy = value;
  new_free(&value);
  return copy;
}

// Works in one pass, so text that was put in is not searched for further dollar signs. A name runs
// over letters, digits and underscores: in "$x/$y" the slash ends the first one. A null subargs
// makes "$*" vanish.
std::string substitute(const std::string &text, const char *subargs) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '$') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '*') {
      out += subargs ? subargs : "";
      i++;
    } else {
      size_t end = i + 1;
      while (end < text.size() &&
             (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        end++;
      out += value_of(text.substr(i + 1, end - i - 1));
      // The loop adds one again. For "$x/$y", end is 2 and i becomes 1, so the next character read
      // is the slash.
      i = end - 1;
    }
  }
  return out;
}

// strtol stops at the first character that is not part of a number, so an empty value or plain
// words count as 0.
long number_of(const std::string &word) {
  return strtol(value_of(word).c_str(), nullptr, 10);
}

// Values are kept as decimal text, the form that value_of hands back to number_of.
void set_local(const std::string &name, long value) {
  add_local_alias(name.c_str(), std::to_string(value).c_str(), 0);
}

// Substitutes first, then looks for three words parted by blanks, so "i < 3" is computed but "i<3"
// is passed through as text. With i at 2, the former gives "1". Comparisons give "1" or "0", and
// an operator outside the list gives "0". The result is allocated and the caller frees it.
char *stand_in_evaluate(char *expr, const char *args) {
  char left[64], op[4], right[64];
  std::string text = substitute(expr, args);
  // The field widths leave one byte in each array for the terminator.
  if (sscanf(text.c_str(), "%63s %3s %63s", left, op, right) == 3) {
    long a = number_of(left), b = number_of(right);
    std::string o = op;
    long result = o == "<"    ? a < b
                  : o == "<=" ? a <= b
                  : o == ">"  ? a > b
                  : o == ">=" ? a >= b
                  : o == "==" ? a == b
                  : o == "+"  ? a + b
                              : 0;
    return malloc_strcdup(1, std::to_string(result).c_str());
  }
  return malloc_strcdup(1, text.c_str());
}

// A loop tests the same condition on each pass, so the evaluator, which takes a writable string,
// is given a copy and condition->text stays as it was. Evaluating afresh is what lets the body
// change the outcome. The value and the copy are both freed here.
bool stand_in_holds(LoopCondition *condition, const char *args) {
  char *copy = malloc_strcdup(1, condition->text);
  char *value = stand_in_evaluate(copy, args);
  bool truth = check_val(value) != 0;
  new_free(&value);
  new_free(&copy);
  return truth;
}

// Returns an allocated string, as stand_in_evaluate does, so the caller has to free it.
char *stand_in_expand(const char *text, const char *args) {
  return malloc_strcdup(1, substitute(text, args).c_str());
}

// Declared ahead because the two functions call each other: running a text runs its statements,
// and a statement in braces is again a text.
void stand_in_run(const char *what, const char *subargs);

// The statement is taken by value because it is trimmed at both ends here. A control-flow name
// goes to the real handler, whose body text returns through control_outside to stand_in_run, so
// nested loops recurse through this function.
void run_statement(std::string statement, const char *subargs) {
  statement = skip_spaces(statement.c_str());
  while (!statement.empty() && statement.back() == ' ') statement.pop_back();
  if (statement.empty()) return;
  if (statement[0] == '{') {
    stand_in_run(statement.substr(1, statement.size() - 2).c_str(), subargs);
    return;
  }
  // The word ends at the first blank, not at a brace. For "else{echo b}" it is "else{echo", which
  // matches nothing, so the statement is recorded as "?else{echo b}".
  std::string word = statement.substr(0, statement.find(' '));
  std::string rest = word.size() < statement.size() ? statement.substr(word.size() + 1) : "";
  struct Builtin {
    const char *name;
    void (*handler)(const char *, char *, const char *);
  };
  // FE and FEC, IF and UNLESS, and UNTIL and WHILE share a handler in pairs, so the name passed
  // along is what tells the handler which of the two was meant.
  static const Builtin builtins[] = {
      {"DO", docmd},        {"FE", fe},          {"FEC", fe},           {"FOR", forcmd},
      {"FOREACH", foreach}, {"IF", ifcmd},       {"REPEAT", repeatcmd}, {"SWITCH", switchcmd},
      {"UNLESS", ifcmd},    {"UNTIL", whilecmd}, {"WHILE", whilecmd},
  };
  // Control-flow names match in either case, since the lookup compares the upper-case form. The
  // small statements below compare the word as written and must be lower case.
  std::string upper_word = word;
  for (char &c : upper_word) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (const Builtin &builtin : builtins) {
    if (upper_word != builtin.name) continue;
    // The handler gets a writable copy. It is an empty string when nothing follows the name, so
    // null arguments can be tested only by calling a handler directly.
    char *args = malloc_strcdup(1, rest.c_str());
    builtin.handler(builtin.name, args, subargs);
    new_free(&args);
    return;
  }
  char name[64];
  long value;
  if (word == "echo") {
    transcript.push_back(substitute(rest, subargs));
  } else if (word == "inc") {
    set_local(rest, number_of(rest) + 1);
  } else if (word == "dbl") {
    set_local(rest, number_of(rest) * 2);
  } else if (sscanf(statement.c_str(), "@ %63s = %ld", name, &value) == 2) {
    // The assignment form is tried before the increment form. "@ i = 5" fills both the name and
    // the value, while "@ i++" fills just the name, gives 1 here and falls through.
    set_local(name, value);
  } else if (sscanf(statement.c_str(), "@ %63[a-z]++", name) == 1) {
    set_local(name, number_of(name) + 1);
  } else if (word == "break") {
    // The flag is raised only while some construct has announced that it catches it; otherwise the
    // statement does nothing. This is how REPEAT leaves a break to the loop around it.
    if (will_catch_break_exceptions) break_exception = 1;
  } else if (word == "continue") {
    if (will_catch_continue_exceptions) continue_exception = 1;
  } else if (word == "return") {
    if (will_catch_return_exceptions) return_exception = 1;
  } else {
    // An unknown statement is recorded with a question mark, so text that a command wrongly leaves
    // behind shows up in the transcript.
    transcript.push_back("?" + statement);
  }
}

// Splits at semicolons outside brackets and stops after a statement that left a caught exception
// pending, as the statement runner does.
void stand_in_run(const char *what, const char *subargs) {
  std::string text = what;
  int depth = 0;
  size_t start = 0;
  // The loop goes one step past the end and treats that position as a semicolon, so the last
  // statement runs without needing one.
  for (size_t i = 0; i <= text.size(); i++) {
    char c = i < text.size() ? text[i] : ';';
    if (c == '(' || c == '{') depth++;
    if ((c == ')' || c == '}') && depth) depth--;
    // At the end of the text an open bracket no longer holds the statement back. "DO {echo a"
    // therefore reaches its handler, which can then report the unmatched brace.
    if (c != ';' || (depth && i < text.size())) continue;
    run_statement(text.substr(start, i - start), subargs);
    start = i + 1;
    // The flags are tested but not cleared, as they belong to whichever loop is catching them. In
    // "{break; echo no}" this return is why the echo does not run.
    if ((will_catch_break_exceptions && break_exception) ||
        (will_catch_return_exceptions && return_exception) ||
        (will_catch_continue_exceptions && continue_exception) || system_exception)
      return;
  }
}

class Control : public testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();  // DEBUG is read for the traces
    saved_ = control_outside;
    control_outside = {stand_in_evaluate, stand_in_holds, stand_in_run, stand_in_expand};
    // Read before the frame is pushed, so TearDown can pop down to this level even if a test
    // leaves further frames behind.
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("CONTROL_TEST"), 1);
    transcript.clear();
  }
  void TearDown() override {
    // A loop raises these counters while its body runs and must lower them on each way out,
    // including break and return. One left above zero would let later statements raise a break
    // that no loop takes. return_exception is reset without a check, since a test may end with it
    // raised on purpose.
    EXPECT_EQ(will_catch_break_exceptions, 0);
    EXPECT_EQ(will_catch_continue_exceptions, 0);
    EXPECT_EQ(break_exception, 0);
    EXPECT_EQ(continue_exception, 0);
    return_exception = 0;
    while (wind_index > depth_) destroy_local_stack();
    control_outside = saved_;
  }
  ControlOutside saved_{};
  int depth_ = -1;
};

// Runs one statement through the stand-in and returns what echo recorded, joined by "|", and
// what was printed.
struct Ran {
  std::string echoed;
  std::string printed;
};
// The transcript is emptied first, so a result covers one statement alone. Echoed text and printed
// messages are kept apart, so a case can check one without the other.
Ran run(const char *statement, const char *subargs = "") {
  transcript.clear();
  Ran ran;
  ran.printed = stdout_of([&] { stand_in_run(statement, subargs); });
  for (size_t i = 0; i < transcript.size(); i++) ran.echoed += (i ? "|" : "") + transcript[i];
  return ran;
}

struct Case {
  const char *statement;
  const char *echoed;
};

// The locals stay in the frame between cases, so i and n are set back to 0 for each one.
// Statements can count on that: "WHILE (i < 3) {inc i; echo $i}" needs no setup of its own.
void expect_cases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    add_local_alias("i", "0", 0);
    add_local_alias("n", "0", 0);
    EXPECT_EQ(run(c.statement).echoed, c.echoed) << c.statement;
  }
}

// ---- The group reader ---------------------------------------------------------------------------

TEST(ControlGroupReader, TakesBalancedGroups) {
  // The reader returns the inside with its outer blanks removed and moves the caller's pointer
  // past the closing bracket and the blanks after it. A backslash protects the character behind
  // it, so in "(a\\) b) c" the second parenthesis closes the group. With keep set, the opening
  // bracket stays at the front. On failure the result is null, the pointer has not moved, and a
  // message appears only with report set, quoting at most twenty characters.
  struct GroupCase {
    const char *text;
    char type;
    int report;
    int keep;
    const char *inside;  // null: failure
    const char *rest;
    const char *printed;
  };
  const GroupCase cases[] = {
      {"( a + b )  {x}", '(', 1, 0, "a + b", "{x}", ""},
      {"{ one; {two} } tail", '{', 1, 0, "one; {two}", "tail", ""},
      {"(a\\) b) c", '(', 1, 0, "a\\) b", "c", ""},
      {"(a\\ ) c", '(', 1, 0, "a\\ ", "c", ""},
      {"(  x  )", '(', 0, 1, "(x", "", ""},
      {"{x}", '(', 1, 0, nullptr, "{x}", "Expression syntax\n"},
      {"{x}", '(', 0, 0, nullptr, "{x}", ""},
      {"(unclosed text that runs long", '(', 1, 0, nullptr, "(unclosed text that runs long",
       "Unmatched '(' around [unclosed text that r]\n"},
  };
  for (const GroupCase &c : cases) {
    char *text = malloc_strcdup(1, c.text);
    // The reader moves this pointer, so text keeps the start of the allocation for new_free.
    char *rest = text;
    char *inside = nullptr;
    std::string printed =
        stdout_of([&] { inside = my_next_expr(&rest, c.type, c.report, c.keep); });
    if (c.inside) {
      ASSERT_NE(inside, nullptr) << c.text;
      EXPECT_STREQ(inside, c.inside) << c.text;
    } else {
      EXPECT_EQ(inside, nullptr) << c.text;
    }
    EXPECT_STREQ(rest, c.rest) << c.text;
    EXPECT_EQ(printed, c.printed) << c.text;
    new_free(&text);
  }
  char *rest = nullptr;
  // A null text is simply no group: the result is null and nothing is read.
  EXPECT_EQ(next_expr_failok(&rest, '('), nullptr);
}

// ---- IF and UNLESS ------------------------------------------------------------------------------

TEST_F(Control, IfRunsOneBranch) {
  // ELSE may be left out, and ELSIF, ELIF and ELSE IF mean the same. UNLESS reverses the ELSIF
  // conditions too: in "UNLESS (1) {echo a} ELSIF (0) {echo b}" the first test is true, so a is
  // skipped, and the second is false, so b runs. Without a blank before its brace, else is not
  // recognised, and the text runs as a statement of its own.
  expect_cases({
      {"IF (0) {echo a} {echo b}", "b"},
      {"IF (1) {echo a} ELSE {echo b}", "a"},
      {"IF (1) echo yes", "yes"},
      {"IF (0) echo yes", ""},
      {"IF (0) {echo a} elsif (0) {echo b} else {echo c}", "c"},
      {"IF (0) {echo a} else if (1) {echo b} else {echo c}", "b"},
      {"IF (0) {echo a} ELIF (1) {echo b}", "b"},
      {"IF (0) {echo a} echo b", "b"},
      {"IF (0) {echo a} else{echo b}", "?else{echo b}"},
      {"IF (1) {echo a} ELSE {echo b} echo c", "a"},
      {"UNLESS (0) {echo a} ELSIF (1) {echo b}", "a"},
      {"UNLESS (1) {echo a} ELSIF (0) {echo b}", "b"},
      {"UNLESS (1) {echo a} ELSE {echo b}", "b"},
      {"IF ($*) {echo args}", ""},
  });
  // The same condition with arguments. "$*" becomes "x", which counts as true, where the empty
  // string in the table above counted as false.
  EXPECT_EQ(run("IF ($*) {echo args}", "x").echoed, "args");
}

// Many rows expect two lines: the first from the group reader, saying what is wrong with the
// brackets, the second from the command, saying which part it was looking for. Their order shows
// that the reader runs and reports first.
TEST_F(Control, SyntaxMessages) {
  struct MessageCase {
    const char *statement;
    const char *printed;
  };
  const MessageCase cases[] = {
      {"IF echo", "Expression syntax\nIF: Missing expression\n"},
      {"DO {echo a", "Unmatched '{' around [echo a]\nDO: unbalanced {\n"},
      {"DO {echo a} while echo", "Expression syntax\nDO: unbalanced (\n"},
      {"WHILE", "Expression syntax\nWHILE: missing boolean expression\n"},
      {"WHILE (1)", "WHILE: Missing body\n"},
      {"FOREACH", "Usage: FOREACH structure varname {block}\n"},
      {"FOREACH s", "FOREACH: missing variable\n"},
      {"FOREACH s k", "Expression syntax\nFOREACH: missing statement\n"},
      {"FE [a] x {echo}", "Expression syntax\nFE: Missing List for /FE\n"},
      {"FEC (a b) {echo}", "FEC: You did not specify any variables\n"},
      {"FE (a b) x echo", "FE: Missing commands\n"},
      {"FE (a b) x {echo", "Unmatched '{' around [echo]\nFE: Missing }\n"},
      // Without a blank the character before '{' ends the names: no variable is left.
      {"FE (a b) x{echo $x}", "FE: You did not specify any variables\n"},
      {"FOR (a) {x}", "FOR: no components!\n"},
      {"FOR (a, b) {x}", "FOR: Only two components!\n"},
      {"FOR (a, b, c) x", "Expression syntax\nFOR: badly formed commands\n"},
      {"FOR i", "FOR: syntax error\n"},
      {"FOR i OVER (a) {x}", "FOR: syntax error\n"},
      {"FOR i FROM 1 TO {x}", "Usage: /FOR var FROM start TO end {commands}\n"},
      {"FOR i IN (a)", "FOR: syntax error\n"},
      {"FOR i IN a {x}", "/FOR var IN <pattern> {commands} reserved for future use\n"},
      {"FOR i IN (a) {x} y", "Usage: /FOR var IN (list) {commands}\n"},
      {"SWITCH abc", "Expression syntax\nSWITCH: String to be matched not found where expected\n"},
      {"SWITCH (a) x", "Expression syntax\nSWITCH: Execution body not found where expected\n"},
      {"SWITCH (a) { x {echo} }",
       "Expression syntax\nSWITCH: Case label not found where expected\n"},
      {"SWITCH (a) { (a) echo }",
       "Expression syntax\nSWITCH: case body not found where expected\n"},
      {"REPEAT (1 echo", "Unmatched '(' around [1 echo]\nREPEAT: Could not find expression\n"},
  };
  for (const MessageCase &c : cases) EXPECT_EQ(run(c.statement).printed, c.printed) << c.statement;

  // Null arguments go straight to the handlers here. The usage line is built with the name that
  // was passed, and WHILE returns without printing.
  EXPECT_EQ(stdout_of([] { ifcmd("UNLESS", nullptr, nullptr); }),
            "Usage: UNLESS (expr) {true} [ELSIF (expr) {true}] [ELSE] {false}\n");
  EXPECT_EQ(stdout_of([] { whilecmd("WHILE", nullptr, nullptr); }), "");
}

// ---- Loops --------------------------------------------------------------------------------------

TEST_F(Control, LoopsWithBreakAndContinue) {
  // When a list runs out in the middle of a pass, the remaining variables are empty: five words
  // taken two at a time end with "e/". FEC treats a blank as a character like the others, so "ab
  // c" gives "ab" and then " c". A body without braces ends at the semicolon, which is why "echo
  // done" runs once, after the WHILE has finished.
  expect_cases({
      {"DO echo a", "a"},
      {"DO {echo a}", "a"},
      {"DO {echo a} then echo b", "a|b"},
      {"DO {echo x} WHILE (0)", "x"},
      {"DO {inc i; echo $i} while (i < 3)", "1|2|3"},
      // CONTINUE repeats the block without testing the condition.
      {"DO {inc n; echo $n; IF (n < 3) {continue}} WHILE (0)", "1|2|3"},
      {"DO {inc n; IF (n == 2) {break}; echo $n} WHILE (1)", "1"},

      {"WHILE (i < 3) {inc i; echo $i}", "1|2|3"},
      {"UNTIL (i >= 3) {inc i; echo $i}", "1|2|3"},
      {"WHILE (i < 2) inc i; echo done", "done"},
      {"WHILE (1) {inc i; IF (i >= 2) {break}; echo $i}", "1"},
      {"WHILE (i < 4) {inc i; IF (i == 2) {continue}; echo $i}", "1|3|4"},

      {"FOR (@ i = 0, i < 3, @ i++) {echo $i}", "0|1|2"},
      // The step also runs after CONTINUE.
      {"FOR (@ i = 0, i < 4, @ i++) {IF (i == 1) {continue}; echo $i}", "0|2|3"},
      {"FOR (@ i = 0, i < 9, @ i++) {IF (i == 2) {break}; echo $i}", "0|1"},
      {"FOR i FROM 1 TO 3 {echo $i}", "1|2|3"},
      {"FOR i = 1 to 2 {echo $i}", "1|2"},
      {"FOR i FROM 3 TO 1 STEP -1 {echo $i}", "3|2|1"},
      {"FOR i FROM -1 TO 1 {echo $i}", "-1|0|1"},
      {"FOR i FROM 1 TO 6 STEP 2 {echo $i}", "1|3|5"},
      {"FOR i FROM 3 TO 1 {echo $i}", ""},
      {"FOR i FROM 1 TO 5 {IF (i == 3) {break}; echo $i}", "1|2"},
      {"FOR i FROM 1 TO 3 {IF (i == 2) {continue}; echo $i}", "1|3"},
      // Stepping past an end at the int limit ends the loop.
      {"FOR i FROM 2147483646 TO 2147483647 {echo $i}", "2147483646|2147483647"},
      {"FOR x IN (a b c) {echo $x}", "a|b|c"},
      {"FOR x IN (a b c) {IF (1) {break}; echo $x}", ""},

      {"FE (a b c d e) x y {echo $x/$y}", "a/b|c/d|e/"},
      {"FE (a b c) x {IF (1) {continue}; echo $x}", ""},
      {"FE (a b c) x {echo $x; break}", "a"},
      {"FEC (h\xc3\xa9llo) c {echo $c}", "h|\xc3\xa9|l|l|o"},
      {"FEC (ab c) x y {echo $x$y}", "ab| c"},
      // A byte that begins no UTF-8 character costs its variable the turn.
      {"FEC (a\xff"
       "b) c {echo $c}",
       "a|a|b"},

      // REPEAT catches nothing: the BREAK belongs to the WHILE, and every run still happens.
      {"WHILE (i < 1) {inc i; REPEAT 3 {echo r; break}}", "r|r|r"},
      {"REPEAT 3 echo hi", "hi|hi|hi"},
      {"REPEAT (1 + 1) echo hi", "hi|hi"},
      {"REPEAT 0 echo hi", ""},
      {"REPEAT -2 echo hi", ""},
      {"REPEAT echo", ""},

      // Nested loops: each BREAK ends its own loop.
      {"FOR x IN (a b) {FOR y IN (1 2) {IF (y == 2) {break}; echo $x$y}}", "a1|b1"},
  });
}

// Raising the counter by hand plays the part of a caller that catches returns, as otherwise the
// statement would do nothing. The return stops FE after its first word and must also stop WHILE
// (1), which has no other way to end. Neither loop clears the flag, so it is still 1 afterwards.
TEST_F(Control, ReturnLeavesEveryLoopStillRaised) {
  will_catch_return_exceptions++;
  EXPECT_EQ(run("WHILE (1) {FE (a b) x {echo $x; return}}").echoed, "a");
  EXPECT_EQ(return_exception, 1);
  will_catch_return_exceptions--;
}

// Given a variable name in place of a list in parentheses, FE stores the values its loop variable
// holds after each pass. Doubling x turns "1 2 3" into "2 4 6".
TEST_F(Control, FeWritesTheLoopVariablesBack) {
  add_var_alias("CT_LIST", "1 2 3", 0);
  EXPECT_EQ(run("FE ct_list x {dbl x}").echoed, "");
  EXPECT_STREQ(get_var_alias("CT_LIST", nullptr, nullptr), "2 4 6");

  // Words the loop did not get to are gone.
  EXPECT_EQ(run("FE ct_list x {IF (x == 4) {break}}").echoed, "");
  // The break came on the second pass, with x at 4. That word is still written back, but 6 was not
  // reached and is dropped.
  EXPECT_STREQ(get_var_alias("CT_LIST", nullptr, nullptr), "2 4");

  add_var_alias("CT_LIST", "ab", 0);
  run("FEC ct_list c {echo $c}");
  EXPECT_EQ(transcript, (std::vector<std::string>{"a", "b"}));
  // FEC joins its characters without blanks, so an unchanged pass over "ab" restores "ab" and not
  // "a b".
  EXPECT_STREQ(get_var_alias("CT_LIST", nullptr, nullptr), "ab");
  add_var_alias("CT_LIST", nullptr, 0);

  // An empty list does nothing.
  EXPECT_EQ(run("FE ct_list x {echo $x}").printed, "");
}

// The loop variable receives the next part of the name in upper case, without the structure in
// front. CT_S.B.X lies one level deeper and adds nothing. A leading minus walks command aliases in
// place of variables, so just C is seen, and a structure with no members runs the body zero times
// without a message.
TEST_F(Control, ForeachWalksOneLevelOfAStructure) {
  add_var_alias("CT_S.A", "1", 0);
  add_var_alias("CT_S.B", "2", 0);
  add_var_alias("CT_S.B.X", "3", 0);
  stdout_of([] { add_cmd_alias("CT_S.C", nullptr, "body"); });
  EXPECT_EQ(run("FOREACH ct_s k {echo $k}").echoed, "A|B");
  EXPECT_EQ(run("FOREACH ct_s k {echo $k; break}").echoed, "A");
  EXPECT_EQ(run("FOREACH -ct_s k {echo $k}").echoed, "C");
  EXPECT_EQ(run("FOREACH ct_none k {echo $k}").printed, "");
  // These entries are removed by hand so that later tests start without them.
  for (const char *name : {"CT_S.A", "CT_S.B", "CT_S.B.X"}) add_var_alias(name, nullptr, 0);
  stdout_of([] { delete_cmd_alias("CT_S.C", 0); });
}

TEST_F(Control, SwitchRunsTheFirstMatchingCase) {
  // Cases are tried in order and the first match ends the search, so "(a*)" wins over the exact
  // "(abc)" after it. Several labels in a row share the next body, with or without a semicolon
  // between them. A block without a label is skipped. The value is expanded before matching, so
  // "$*" with no arguments matches the empty label "()".
  expect_cases({
      {"SWITCH (abc) { (a*) {echo one} (abc) {echo two} }", "one"},
      {"SWITCH (xyz) { (a*) {echo one} (b*)(x*) {echo two} }", "two"},
      {"SWITCH (b) { (a); (b) {echo ab} }", "ab"},
      {"SWITCH (q) { (a) {echo a} {echo stray} (*) {echo any} }", "any"},
      {"SWITCH (q) { (a) {echo a} }", ""},
      {"SWITCH ($*) { () {echo empty} }", "empty"},
      // BREAK ends only the case; CONTINUE reaches the enclosing loop.
      {"WHILE (i < 3) {inc i; SWITCH (x) { (x) {break; echo no} }; echo $i}", "1|2|3"},
      {"WHILE (i < 3) {inc i; SWITCH (x) { (x) {continue} }; echo $i}", ""},
  });
}

}  // namespace

namespace {

// ---- Whole scripts ------------------------------------------------------------------------------
// The same constructs run as scripts through the statement runner, the expression evaluator and
// the command table, with PTEST recording its (expanded) arguments.

std::vector<std::string> recorded;

// The statement runner has already expanded the arguments, so they are stored as they come. A null
// pointer becomes an empty string, because a std::string cannot be built from null.
void ptest(const char *, char *args, const char *) {
  recorded.emplace_back(args ? args : "");
}

// Leaves control_outside alone, so the loops here reach the real evaluator and statement runner.
// PTEST is registered after init_commands and removed in TearDown, and the extra frame keeps the
// scripts' locals apart from other tests.
class ControlScripts : public testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();
    init_commands();
    add_builtin_cmd_alias("PTEST", ptest);
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("CONTROL_SCRIPT"), 1);
  }
  void TearDown() override {
    delete_builtin_command("PTEST");
    while (wind_index > depth_) destroy_local_stack();
  }
  int depth_ = -1;
};

// Runs a text as a script and joins what PTEST recorded. Printed output is captured and dropped,
// so scripts used for their effects alone, such as the ALIAS lines, stay quiet.
std::string script(const char *text) {
  recorded.clear();
  stdout_of([text] { parse_statement(text, 0, ""); });
  std::string joined;
  for (size_t i = 0; i < recorded.size(); i++) joined += (i ? "|" : "") + recorded[i];
  return joined;
}

// Most rows put both exceptions in one loop. In the first, i counts up before the tests: 1 is
// recorded, 2 is skipped, 3 is recorded and 4 ends the loop, giving "1|3". The row with SWITCH
// inside FE shows CONTINUE passing through the SWITCH: for a it also skips "PTEST after", so just
// b is followed by "after".
TEST_F(ControlScripts, BreakAndContinueInEveryConstruct) {
  const Case cases[] = {
      {"{LOCAL i 0; WHILE (i < 9) {@ i++; IF (i == 2) {CONTINUE}; IF (i == 4) {BREAK}; PTEST $i}}",
       "1|3"},
      {"{LOCAL i 0; UNTIL (i > 8) {@ i++; IF (i == 2) {CONTINUE}; IF (i == 4) {BREAK}; PTEST $i}}",
       "1|3"},
      {"{LOCAL i 0; DO {@ i++; IF (i < 3) {CONTINUE}; PTEST $i} WHILE (0)}", "3"},
      {"{LOCAL i 0; DO {@ i++; IF (i == 3) {BREAK}; PTEST $i} WHILE (1)}", "1|2"},
      {"FOR (@ i = 0, i < 9, @ i++) {IF (i == 1) {CONTINUE}; IF (i == 3) {BREAK}; PTEST $i}",
       "0|2"},
      {"FOR i FROM 1 TO 9 {IF (i == 2) {CONTINUE}; IF (i == 4) {BREAK}; PTEST $i}", "1|3"},
      {"FOR x IN (a b c d) {IF (x == [b]) {CONTINUE}; IF (x == [d]) {BREAK}; PTEST $x}", "a|c"},
      {"FE (a b c d) x {IF (x == [b]) {CONTINUE}; IF (x == [d]) {BREAK}; PTEST $x}", "a|c"},
      {"FEC (abcd) x {IF (x == [b]) {CONTINUE}; IF (x == [d]) {BREAK}; PTEST $x}", "a|c"},
      {"SWITCH (b) { (a) {PTEST a} (b) {PTEST b; BREAK; PTEST no} }", "b"},
      {"FE (a b) x {SWITCH ($x) { (a) {CONTINUE} (*) {PTEST $x} }; PTEST after}", "b|after"},
      {"REPEAT 3 PTEST r", "r|r|r"},
      {"IF (1 > 2) {PTEST a} ELSIF (2 > 1) {PTEST b} ELSE {PTEST c}", "b"},
  };
  for (const Case &c : cases) EXPECT_EQ(script(c.statement), c.echoed) << c.statement;

  // FOREACH walks the members of a structure variable.
  script("{@ ct_st.b = 2; @ ct_st.a = 1; @ ct_st.c = 3}");
  // The members were assigned in the order b, a, c but are visited by name. The loop variable
  // holds "B", and it still equals [b], so the script's comparison ignores case.
  EXPECT_EQ(script("FOREACH ct_st k {IF (k == [b]) {CONTINUE}; PTEST $k}"), "A|C");
  for (const char *name : {"CT_ST.A", "CT_ST.B", "CT_ST.C"}) add_var_alias(name, nullptr, 0);

  // The loop variable is set anew on every pass, whatever the body did to it, to the frames or
  // to the tables of locals meanwhile.
  script("ALIAS ct_inner {LOCAL i inner; PTEST $i}");
  // The loop keeps its own count and does not read it back from the variable: setting i to 10 in
  // the body changes nothing on the next pass. In the nested row both loops use the same i, so
  // after the inner loop the outer body sees 6, yet its second pass still happens: "5|6|6|5|6|6".
  // The last row adds a new local on each pass, while the loop goes on using its own.
  const Case passes[] = {
      {"FOR i FROM 1 TO 3 {PTEST $i; @ i = 10}", "1|2|3"},
      {"FOR i FROM 1 TO 2 {ct_inner; PTEST $i}", "inner|1|inner|2"},
      {"FOR i FROM 1 TO 2 {FOR i FROM 5 TO 6 {PTEST $i}; PTEST $i}", "5|6|6|5|6|6"},
      {"FOR x IN (a b c) {LOCAL ct_y$x 1; PTEST $x}", "a|b|c"},
  };
  for (const Case &c : passes) EXPECT_EQ(script(c.statement), c.echoed) << c.statement;
  script("ALIAS -ct_inner");

  EXPECT_EQ(stdout_of([] { parse_statement("BREAK", 0, ""); }), "Cannot BREAK here.\n");
  EXPECT_EQ(stdout_of([] { parse_statement("CONTINUE", 0, ""); }), "Cannot CONTINUE here.\n");
  // This fixture's TearDown does not check the counters as Control does, so the test looks at them
  // itself after its scripts have run.
  EXPECT_EQ(will_catch_break_exceptions, 0);
  EXPECT_EQ(break_exception, 0);
}

}  // namespace
