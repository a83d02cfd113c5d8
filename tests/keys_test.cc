// Key bindings: sequence syntax, BIND/RBIND/PARSEKEY texts, typed sequences with their time-out,
// the bind stack, packages and $bindctl().
#include "keys.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "hook.h"
#include "screen.h"
#include "symbol_table.h"
#include "timer.h"
#include "vars.h"

namespace {

struct LambdaCall {
  std::string name, body, args;
  bool operator==(const LambdaCall &) const = default;
};

std::vector<std::string> hooks_seen;  // the KEYBINDING texts
std::vector<LambdaCall> lambdas_seen;
// Filled when a key goes straight to insertion, without the KEYBINDING hook being asked.
std::vector<uint32_t> inserted;
int hook_answer;          // what the KEYBINDING hook answers: 0 suppresses the default action
std::string package;      // what current_package() answers; "" = no LOAD
struct timeval fake_now;  // the clock the time-out reads

// Formats the text as the hook's caller intends, cut at 511 characters, and hands back
// hook_answer, so the test decides whether the function goes on to run.
int hook_stand_in(int which, const char *format, ...) {
  EXPECT_EQ(which, kHookKeybinding);
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  hooks_seen.push_back(text);
  return hook_answer;
}

void lambda_stand_in(const char *name, const char *body, const char *args) {
  lambdas_seen.push_back({name, body, args});
}

void insert_stand_in(uint32_t key, char *) {
  inserted.push_back(key);
}

// The pointer is into the global string, so it holds only until package is next changed.
const char *package_stand_in() {
  return package.empty() ? nullptr : package.c_str();
}

void fake_clock(struct timeval *tv) {
  *tv = fake_now;
}

// A final newline adds no empty line, and no output at all gives an empty vector, which is how the
// tests state that a command said nothing.
std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Google Test allows one stdout capture at a time, so fn must not call said or bind itself.
std::vector<std::string> said(const std::function<void()> &fn) {
  testing::internal::CaptureStdout();
  fn();
  return split_lines(testing::internal::GetCapturedStdout());
}

// The commands take a writable char pointer, hence the copy, which lives until the captured call
// is over. A command name other than these three runs nothing and returns no lines.
std::vector<std::string> bind(const char *command, const std::string &args) {
  std::string buffer = args;
  return said([&] {
    if (std::string(command) == "BIND") bindcmd("BIND", buffer.data(), "");
    if (std::string(command) == "RBIND") rbindcmd("RBIND", buffer.data(), "");
    if (std::string(command) == "PARSEKEY") parsekeycmd("PARSEKEY", buffer.data(), "");
  });
}

// The result is allocated and belongs to the caller, so it is copied to a string before new_free
// releases it.
std::string ctl(const std::string &input) {
  std::string buffer = input;
  char *result = bindctl(buffer.data());
  std::string out = result;
  new_free(&result);
  return out;
}

// Returns copies of the refnums, so TearDown can remove timers while it walks the list.
std::vector<std::string> timer_refs() {
  std::vector<std::string> refs;
  std::string buffer = "REFNUMS";
  char *result = timerctl(buffer.data());
  std::istringstream in(result);
  for (std::string ref; in >> ref;) refs.push_back(ref);
  new_free(&result);
  return refs;
}

class KeysTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!is_var_builtin("KEY_INTERVAL")) init_variables_stage1();
    // KeyIntervalFloor changes this setting, so it is put back for each test. The gaps of 999 and
    // 1000 ms in TypedSequences are measured against it.
    set_var_value(KEY_INTERVAL_VAR, "1000", 0);
    saved_outside_ = keys_outside;
    keys_outside = {hook_stand_in, lambda_stand_in, insert_stand_in, package_stand_in};
    saved_clock_ = timer_clock;
    timer_clock = fake_clock;
    reset();
  }
  // A bound prefix that was typed leaves a timer behind, which could otherwise fire during a later
  // test.
  void TearDown() override {
    for (const std::string &ref : timer_refs()) remove_timer(ref.c_str());
    remove_bindings();
    keys_outside = saved_outside_;
    timer_clock = saved_clock_;
  }

  // Start-up's bindings, nothing seen, nothing pending.
  void reset() {
    fake_now = {1000000, 0};
    // The pending key refers to the key maps, so it is forgotten before remove_bindings takes them
    // down.
    pending_ = nullptr;
    hooks_seen.clear();
    lambdas_seen.clear();
    inserted.clear();
    hook_answer = 0;  // built-in handlers never run here: the hook shows which one would
    package.clear();
    // TypedSequences calls reset for each row, so a binding such as ESC to BOLD has to go before
    // the start-up set is built again.
    remove_bindings();
    init_binds();
    init_keys();
    init_termkeys();
  }

  // Types the bytes one at a time, advancing the clock by gap_ms before each, as a screen does.
  void type(const std::string &keys, long gap_ms = 0) {
    // Going through unsigned char keeps a byte of 0x80 or more from turning negative on its way to
    // the wider key type.
    for (unsigned char byte : keys) {
      // Carries whole seconds out of the microseconds: a gap of 5000 ms adds 5000000, which
      // becomes 5 seconds and leaves the fraction as it was.
      fake_now.tv_usec += gap_ms * 1000;
      fake_now.tv_sec += fake_now.tv_usec / 1000000;
      fake_now.tv_usec %= 1000000;
      // The handler gets the time of the previous key and reads the current one from the clock.
      // Updating last_press_ before the call would make each gap 0, and no prefix could time out.
      pending_ = handle_keypress(pending_, last_press_, byte, 0);
      last_press_ = fake_now;
    }
  }

  // What the last keypress returned: the key reached so far in an unfinished sequence, or null
  // when nothing is pending. It is borrowed, never freed here.
  Key *pending_ = nullptr;
  struct timeval last_press_ = {0, 0};

 private:
  KeysOutside saved_outside_;
  void (*saved_clock_)(struct timeval *) = nullptr;
};

// Checks both directions for each row. The printable form need not equal the input: \033x is
// stored as two bytes and comes back as ^[x.
TEST(KeysSyntax, CompressAndDecompress) {
  struct Case {
    const char *text;
    // A std::string because a sequence may hold a zero byte: std::string(1, '\0') has length 1,
    // where a plain literal would count as empty.
    std::string bytes;
    const char *printable;
  };
  // A caret flips bit 64 of the character: A is 65 and gives 1, ? is 63 and gives 127. ^1 has no
  // control character and stays two bytes. Backslash digits are octal: \101 is 65, the letter A,
  // and \777 is 511, of which the low seven bits, 127, remain.
  const Case cases[] = {
      {"^A", "\x01", "^A"},
      {"^a", "\x01", "^A"},
      {"^?", "\x7f", "^?"},
      {"^[[A", "\x1b[A", "^[[A"},
      {"^@", std::string(1, '\0'), "^@"},
      {"^1", "^1", "^1"},
      {"^", "^", "^"},
      {"^`", "^`", "^`"},
      {"\\e", "\x1b", "^["},
      {"\\033x", "\x1bx", "^[x"},
      {"\\101", "A", "A"},
      {"\\7", "\x07", "^G"},
      {"\\777", "\x7f", "^?"},
      {"\\0", std::string(1, '\0'), "^@"},
      {"\\^A", "^A", "^A"},
      {"ab\\", "ab\\", "ab\\"},
  };
  for (const Case &c : cases) {
    int len = -1;
    unsigned char *seq = bind_string_compress(c.text, &len);
    ASSERT_NE(seq, nullptr) << c.text;
    // Built from the length and not as a C string, which would stop at the zero byte of ^@.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(seq), len), c.bytes) << c.text;
    // A zero byte follows the sequence and is not counted in len.
    EXPECT_EQ(seq[len], 0) << c.text;
    // Two characters per byte is the worst case, as for ^A, plus the terminator. The three bytes
    // of ^[[A get room for 7 and use 5.
    std::vector<char> out(2 * len + 1);
    EXPECT_STREQ(bind_string_decompress(out.data(), seq, len), c.printable) << c.text;
    new_free(&seq);
  }
  int len = -1;
  // Null and empty input both give null and not a sequence of length 0; the "-R without a
  // sequence" row of the next test shows the message BIND makes of it.
  EXPECT_EQ(bind_string_compress(nullptr, &len), nullptr);
  EXPECT_EQ(bind_string_compress("", &len), nullptr);
}

// The cases share one set of bindings without a reset between them, so order matters: ^X is
// unbound by one row and bound by the next, and ^Xa fails as a missing map until the last row
// creates that map.
TEST_F(KeysTest, BindShowsAndChangesBindings) {
  struct Case {
    const char *description;
    std::vector<const char *> before;  // BIND commands run first, output ignored
    const char *args;
    std::vector<std::string> expected;
  };
  // One output line without a newline in it; the runs of blanks and tabs are part of the text and
  // have to match exactly.
  const std::string meta_note =
      "Please note that the META binding functions are no longer available.  \t\t\tFor more "
      "information please see the bind(4) helpfile and the file \t\t\tdoc/keys distributed "
      "with the ZELK source.";
  // A refused BIND still ends by showing a binding. With an unknown function that is the unchanged
  // current one; when the sequence itself cannot be found, the line names ^@ and NOTHING instead.
  const Case cases[] = {
      {"a default", {}, "^A", {"*** [*] \"^A\" is bound to BEGINNING_OF_LINE"}},
      {"names ignore case",
       {"^Z type_text hello  world"},
       "^Z",
       {"*** [*] \"^Z\" is bound to TYPE_TEXT hello  world"}},
      {"NOTHING unbinds", {"^X NOTHING"}, "^X", {"*** [*] \"^X\" is bound to NOTHING"}},
      {"binding says nothing", {}, "^X ERASE_LINE", {}},
      {"unknown function",
       {},
       "^A NO_SUCH",
       {"*** No such function NO_SUCH", "*** [*] \"^A\" is bound to BEGINNING_OF_LINE"}},
      {"the META note",
       {},
       "^A MetaFoo",
       {"*** No such function MetaFoo", "*** [*] \"^A\" is bound to BEGINNING_OF_LINE", meta_note}},
      {"high-bit bytes",
       {},
       "\xc3\xa9 SELF_INSERT",
       {"Cannot bind sequences containing high bit chars", "Can't find key sequence in show_key",
        "*** [*] \"^@\" is bound to NOTHING"}},
      {"a missing map",
       {},
       "^Xa",
       {"Can't find key sequence in show_key", "*** [*] \"^@\" is bound to NOTHING"}},
      {"a prefix only", {}, "^[", {"*** [*] \"^[\" is bound to NOTHING"}},
      {"no terminal capabilities",
       {},
       "-SYMBOLIC key_home",
       {"*** Symbolic name [key_home] is not supported in your TERM type."}},
      {"-R without a sequence", {}, "-R", {"BIND: couldn't compress sequence "}},
      {"any other dash word is a sequence",
       {"-x SEND_LINE"},
       "-x",
       {"*** [*] \"-x\" is bound to SEND_LINE"}},
      {"a quoted blank", {"\" \" BOLD"}, "\" \"", {"*** [*] \" \" is bound to BOLD"}},
      {"-DEFAULTS restores start-up's bindings",
       {"^A NOTHING", "-defaults"},
       "^A",
       {"*** [*] \"^A\" is bound to BEGINNING_OF_LINE"}},
      {"a bound prefix, recursively",
       {"^X NEXT_WINDOW", "^Xa BOLD"},
       "-R ^X",
       {"*** [*] \"^X\" is bound to NEXT_WINDOW", "*** [*] \"^Xa\" is bound to BOLD"}},
  };
  for (const Case &c : cases) {
    for (const char *command : c.before) bind("BIND", command);
    EXPECT_EQ(bind("BIND", c.args), c.expected) << c.description;
  }
}

TEST_F(KeysTest, RecursiveListingOfEscape) {
  // Entries come in byte order at each level, and a deeper map is listed in full where its prefix
  // falls: O is 79 and [ is 91, so both maps sit between > (62) and b (98), while ^? (127) ends
  // the list. ESC itself is unbound and gets no line, unlike the bound ^X in the test above.
  const std::vector<std::string> expected = {
      "*** [*] \"^[.\" is bound to CLEAR_SCREEN",
      "*** [*] \"^[<\" is bound to SCROLL_START",
      "*** [*] \"^[>\" is bound to SCROLL_END",
      "*** [*] \"^[O^Z\" is bound to STOP_IRC",
      "*** [*] \"^[O1~\" is bound to SCROLL_START",
      "*** [*] \"^[O4~\" is bound to SCROLL_END",
      "*** [*] \"^[O5~\" is bound to SCROLL_BACKWARD",
      "*** [*] \"^[O6~\" is bound to SCROLL_FORWARD",
      "*** [*] \"^[OC\" is bound to FORWARD_CHARACTER",
      "*** [*] \"^[OD\" is bound to BACKWARD_CHARACTER",
      "*** [*] \"^[OF\" is bound to SCROLL_END",
      "*** [*] \"^[OG\" is bound to SCROLL_FORWARD",
      "*** [*] \"^[OH\" is bound to SCROLL_START",
      "*** [*] \"^[OI\" is bound to SCROLL_BACKWARD",
      "*** [*] \"^[On\" is bound to NEXT_WINDOW",
      "*** [*] \"^[Op\" is bound to PREVIOUS_WINDOW",
      "*** [*] \"^[[^Z\" is bound to STOP_IRC",
      "*** [*] \"^[[1~\" is bound to SCROLL_START",
      "*** [*] \"^[[4~\" is bound to SCROLL_END",
      "*** [*] \"^[[5~\" is bound to SCROLL_BACKWARD",
      "*** [*] \"^[[6~\" is bound to SCROLL_FORWARD",
      "*** [*] \"^[[C\" is bound to FORWARD_CHARACTER",
      "*** [*] \"^[[D\" is bound to BACKWARD_CHARACTER",
      "*** [*] \"^[[F\" is bound to SCROLL_END",
      "*** [*] \"^[[G\" is bound to SCROLL_FORWARD",
      "*** [*] \"^[[H\" is bound to SCROLL_START",
      "*** [*] \"^[[I\" is bound to SCROLL_BACKWARD",
      "*** [*] \"^[[n\" is bound to NEXT_WINDOW",
      "*** [*] \"^[[p\" is bound to PREVIOUS_WINDOW",
      "*** [*] \"^[b\" is bound to BACKWARD_WORD",
      "*** [*] \"^[d\" is bound to DELETE_NEXT_WORD",
      "*** [*] \"^[e\" is bound to SCROLL_END",
      "*** [*] \"^[f\" is bound to FORWARD_WORD",
      "*** [*] \"^[h\" is bound to DELETE_PREVIOUS_WORD",
      "*** [*] \"^[n\" is bound to SCROLL_FORWARD",
      "*** [*] \"^[p\" is bound to SCROLL_BACKWARD",
      "*** [*] \"^[^?\" is bound to DELETE_PREVIOUS_WORD",
  };
  EXPECT_EQ(bind("BIND", "-RECURSIVE ^["), expected);
}

TEST_F(KeysTest, ListingAllSkipsSelfInsert) {
  std::vector<std::string> lines = bind("BIND", "");
  // Stops the test here when too few lines came back, since the indexing and back() below would
  // read outside the vector.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "*** [*] \"^A\" is bound to BEGINNING_OF_LINE");
  EXPECT_EQ(lines[1], "*** [*] \"^B\" is bound to BOLD");
  // Byte order again, but ^C is absent between ^B and ^D although $bindctl(MAP) lists it.
  EXPECT_EQ(lines[2], "*** [*] \"^D\" is bound to DELETE_CHARACTER");
  EXPECT_EQ(lines.back(), "*** [*] \"^?\" is bound to BACKSPACE");
  for (const std::string &line : lines) EXPECT_EQ(line.find("SELF_INSERT"), std::string::npos);
}

TEST_F(KeysTest, RbindAndParsekey) {
  // RBIND searches by function and ignores case. The six lines are the SCROLL_END entries of
  // RecursiveListingOfEscape, in the same order.
  EXPECT_EQ(
      bind("RBIND", "scroll_end"),
      (std::vector<std::string>{
          "*** [*] \"^[>\" is bound to SCROLL_END", "*** [*] \"^[O4~\" is bound to SCROLL_END",
          "*** [*] \"^[OF\" is bound to SCROLL_END", "*** [*] \"^[[4~\" is bound to SCROLL_END",
          "*** [*] \"^[[F\" is bound to SCROLL_END", "*** [*] \"^[e\" is bound to SCROLL_END"}));
  EXPECT_EQ(bind("RBIND", "NOTHING"),
            std::vector<std::string>{"*** You cannot list all unbound keys."});
  EXPECT_EQ(bind("RBIND", "FOO"), std::vector<std::string>{"*** No such function FOO"});
  EXPECT_EQ(bind("PARSEKEY", "FOO x"), std::vector<std::string>{"*** No such function FOO"});

  // PARSEKEY asks the same hook as a typed key, so the answer must not be 0 or the script function
  // would never be reached.
  hook_answer = 1;
  ASSERT_EQ(ctl("FUNCTION FOO CREATE /echo hi"), "1");
  bind("PARSEKEY", "foo more  text");
  bind("PARSEKEY", "FOO");
  // No key was typed, so the key code in the text is 0. The function is reported by its registered
  // name even though the first call wrote it in lower case.
  EXPECT_EQ(hooks_seen, (std::vector<std::string>{"FOO 0 0", "FOO 0 0"}));
  // The arguments are added to the body after one blank, with the double blank inside them kept;
  // without arguments the body is passed on unchanged.
  EXPECT_EQ(lambdas_seen,
            (std::vector<LambdaCall>{{"KEY", "/echo hi more  text", ""}, {"KEY", "/echo hi", ""}}));
}

TEST_F(KeysTest, KeybindingHookAndScriptFunctions) {
  ASSERT_EQ(ctl("FUNCTION FOO CREATE /echo hi"), "1");
  bind("BIND", "^A FOO with args");
  hook_answer = 0;
  type("\x01");
  // The last number is the code of the key that completed the sequence, here 1 for ^A; the
  // arguments stored with the binding are not part of the text.
  EXPECT_EQ(hooks_seen, std::vector<std::string>{"FOO 0 1"});
  EXPECT_TRUE(lambdas_seen.empty()) << "a suppressing hook stops the function";
  hook_answer = -1;  // no hook ran: the default action happens
  type("\x01");
  // The first press left nothing in this list, so the single entry belongs to the second one and
  // carries the arguments given to BIND.
  EXPECT_EQ(lambdas_seen, (std::vector<LambdaCall>{{"KEY", "/echo hi with args", ""}}));
}

// The hook suppresses each function here, so the rows compare only which functions were chosen, in
// what order and for which key code.
TEST_F(KeysTest, TypedSequences) {
  struct Case {
    const char *description;
    const char *bind_first;  // a BIND command, or null
    std::string keys;
    // Also applied before the first byte, where nothing is pending yet.
    long gap_ms;  // between the keys
    std::vector<std::string> ran;
    bool pending_after;
  };
  // A sequence that leads nowhere is taken apart: for ESC [ 4 x the unbound ESC is dropped, and [
  // (91), 4 (52) and x (120) then run as single keys. If ESC is bound, its function runs first. A
  // bound prefix waits for 999 ms but not for 1000, so the interval counts as passed when the gap
  // equals it.
  const Case cases[] = {
      {"a plain key", nullptr, "a", 0, {"SELF_INSERT 0 97"}, false},
      {"ESC f",
       nullptr,
       "\x1b"
       "f",
       0,
       {"FORWARD_WORD 0 102"},
       false},
      {"ESC x backtracks to x", nullptr, "\x1bx", 0, {"SELF_INSERT 0 120"}, false},
      {"a longer sequence", nullptr, "\x1b[4~", 0, {"SCROLL_END 0 126"}, false},
      {"a prefix that leads nowhere",
       nullptr,
       "\x1b[4x",
       0,
       {"SELF_INSERT 0 91", "SELF_INSERT 0 52", "SELF_INSERT 0 120"},
       false},
      {"a prefix waits without a time-out", nullptr, "\x1b", 5000, {}, true},
      {"a bound prefix waits for the rest",
       "^[ BOLD",
       "\x1b"
       "f",
       999,
       {"FORWARD_WORD 0 102"},
       false},
      {"a bound prefix runs once the interval passed",
       "^[ BOLD",
       "\x1b"
       "f",
       1000,
       {"BOLD 0 27", "SELF_INSERT 0 102"},
       false},
      {"ESC x with ESC bound runs both",
       "^[ BOLD",
       "\x1bx",
       0,
       {"BOLD 0 27", "SELF_INSERT 0 120"},
       false},
  };
  for (const Case &c : cases) {
    reset();
    if (c.bind_first) bind("BIND", c.bind_first);
    type(c.keys, c.gap_ms);
    EXPECT_EQ(hooks_seen, c.ran) << c.description;
    EXPECT_EQ(pending_ != nullptr, c.pending_after) << c.description;
  }
}

TEST_F(KeysTest, OnlyABoundPrefixSetsATimer) {
  type("\x1b");
  EXPECT_TRUE(timer_refs().empty());
  // Forgets the first ESC, so that the next one starts a new sequence and does not count as ESC
  // ESC.
  pending_ = nullptr;
  bind("BIND", "^[ BOLD");
  type("\x1b");
  // The timer is what runs BOLD if no further key arrives; an unbound prefix has nothing to run,
  // so it may wait for ever.
  EXPECT_EQ(timer_refs().size(), 1u);
}

TEST_F(KeysTest, QuotedAndWideKeysAreInsertedLiterally) {
  // The last argument marks the key as quoted, so ^A is inserted although it is bound to
  // BEGINNING_OF_LINE.
  EXPECT_EQ(handle_keypress(nullptr, fake_now, 0x1, 1), nullptr);
  // Not quoted, but above the seven-bit range that sequences can be bound in, so the key maps are
  // passed by.
  EXPECT_EQ(handle_keypress(nullptr, fake_now, 0xe9, 0), nullptr);
  EXPECT_EQ(inserted, (std::vector<uint32_t>{0x1, 0xe9}));
  EXPECT_TRUE(hooks_seen.empty());
}

TEST_F(KeysTest, PendingKeyWhoseMapWentAway) {
  type("\x1b");
  ASSERT_NE(pending_, nullptr);
  // Frees the map below ESC while pending_ still refers to that key. Nothing resets the fixture's
  // own copy, so the next keypress has to notice that the map is gone.
  EXPECT_EQ(ctl("MAP ^[ CLEAR"), "1");
  type("f");
  EXPECT_EQ(pending_, nullptr);
  EXPECT_TRUE(hooks_seen.empty()) << "the key after a vanished map is dropped";
}

// The screen's pending key is run by the timer once the interval has passed, and forgotten when
// its map is freed.
TEST_F(KeysTest, TimeoutOnAScreen) {
  // Screens outlive a single test, so one is created only if there is no main screen yet.
  if (main_screen == -1) create_new_screen();
  int screen = main_screen;
  bind("BIND", "^[ BOLD");
  Key *esc = handle_keypress(nullptr, fake_now, 0x1b, 0);
  ASSERT_NE(esc, nullptr);
  // handle_keypress only returns the pending key. The test plays the screen's part and stores both
  // key and time, which the time-out reads from there.
  set_screen_last_key(screen, esc);
  set_screen_last_press(screen, fake_now);

  // 999 ms after the press is still inside the interval of 1000, so the key stays pending.
  fake_now.tv_usec += 999000;
  do_input_timeouts(nullptr);
  EXPECT_TRUE(hooks_seen.empty());
  EXPECT_EQ(get_screen_last_key(screen), esc);

  // Now 1999 ms after the press: the prefix runs as if it had been typed alone, and the screen's
  // key is cleared so that it cannot run twice.
  fake_now.tv_sec += 1;
  do_input_timeouts(nullptr);
  EXPECT_EQ(hooks_seen, std::vector<std::string>{"BOLD 0 27"});
  EXPECT_EQ(get_screen_last_key(screen), nullptr);

  set_screen_last_key(screen, handle_keypress(nullptr, fake_now, 0x1b, 0));
  ASSERT_NE(get_screen_last_key(screen), nullptr);
  // -DEFAULTS tears down the maps, so a screen that kept its key would be left with a dangling
  // pointer.
  bind("BIND", "-DEFAULTS");
  EXPECT_EQ(get_screen_last_key(screen), nullptr);
}

TEST_F(KeysTest, KeyIntervalFloor) {
  struct Case {
    const char *value;
    int stored;
    bool warned;
  };
  // The floor is 10: 5 and 9 are stored as 10 with a warning, while 10 itself passes silently.
  const Case cases[] = {{"5", 10, true}, {"9", 10, true}, {"10", 10, false}, {"250", 250, false}};
  for (const Case &c : cases) {
    std::vector<std::string> lines = said([&] { set_var_value(KEY_INTERVAL_VAR, c.value, 0); });
    EXPECT_EQ(get_int_var(KEY_INTERVAL_VAR), c.stored) << c.value;
    bool warned = false;
    // Looks for the warning among all lines, so other output of the setting does not matter.
    for (const std::string &line : lines)
      warned |= line == "*** Setting KEY_INTERVAL below 10ms is not recommended.";
    EXPECT_EQ(warned, c.warned) << c.value;
  }
}

// The first argument of do_stack_bind selects the action: 0 pops, 1 pushes, 3 lists, and 7 is none
// of them. A pop looks for the newest entry of the given sequence, not for the top of the stack.
TEST_F(KeysTest, BindStack) {
  const std::vector<std::string> empty = {"*** BIND stack is empty!"};
  EXPECT_EQ(said([] { do_stack_bind(0, "^A"); }), empty);
  EXPECT_EQ(said([] { do_stack_bind(3, nullptr); }), empty);
  EXPECT_EQ(said([] { do_stack_bind(7, "^A"); }),
            std::vector<std::string>{"*** Unknown STACK type ??"});

  do_stack_bind(1, "^A");
  bind("BIND", "^A NOTHING");
  // There is no map below ^X, yet the push succeeds and records the sequence as NOTHING.
  do_stack_bind(1, "^Xq");
  EXPECT_EQ(said([] { do_stack_bind(3, nullptr); }),
            (std::vector<std::string>{
                "*** BIND STACK LISTING", "*** [*] \"^Xq\" is bound to NOTHING",
                "*** [*] \"^A\" is bound to BEGINNING_OF_LINE", "*** END OF BIND STACK LISTING"}));
  // A pop that finds no entry only complains; both entries stay, as the pops below need them.
  EXPECT_EQ(said([] { do_stack_bind(0, "^B"); }),
            std::vector<std::string>{"*** no bindings for ^B are on the stack"});
  // ^Xq was pushed later and lies above ^A, yet ^A is found and gets back the function it had
  // before it was unbound.
  do_stack_bind(0, "^A");
  EXPECT_EQ(ctl("SEQUENCE ^A GET"), "BEGINNING_OF_LINE");

  // A function destroyed while its binding is stacked comes back as NOTHING.
  ctl("FUNCTION FOO CREATE /echo");
  bind("BIND", "^A FOO");
  do_stack_bind(1, "^A");
  // The function goes away both from the live key and from the stacked entry. An entry left alone
  // would make the pop bind ^A to a function that no longer exists.
  EXPECT_EQ(ctl("FUNCTION FOO DESTROY"), "1");
  EXPECT_EQ(ctl("SEQUENCE ^A GET"), "");
  do_stack_bind(0, "^A");
  EXPECT_EQ(ctl("SEQUENCE ^A GET"), "");
  // Removes the entry that has been on the stack since the first half of the test, which leaves it
  // empty.
  do_stack_bind(0, "^Xq");
  EXPECT_EQ(said([] { do_stack_bind(3, nullptr); }), empty);
}

TEST_F(KeysTest, Packages) {
  package = "pkg";
  ASSERT_EQ(ctl("FUNCTION FOO CREATE /echo"), "1");
  bind("BIND", "^A FOO");
  bind("BIND", "^B BOLD");
  bind("BIND", "-DEFAULTS");  // built-ins and defaults made inside a LOAD belong to no package
  // Same function as the default, but bound inside the package, so the binding now belongs to pkg.
  bind("BIND", "^B BOLD");
  ctl("FUNCTION BAR CREATE /echo");
  bind("BIND", "^E BAR");
  package.clear();
  // Made outside the package but bound to a function of it, so unloading must undo this one as
  // well.
  bind("BIND", "^Y BAR");

  EXPECT_EQ(ctl("FUNCTION BAR GETPACKAGE"), "pkg");
  EXPECT_EQ(ctl("FUNCTION SEND_LINE GETPACKAGE"), "");
  // The brackets show the owning package, or * when there is none.
  EXPECT_EQ(bind("BIND", "^B"), std::vector<std::string>{"*** [pkg] \"^B\" is bound to BOLD"});
  EXPECT_EQ(ctl("SEQUENCE ^B GETPACKAGE"), "pkg");

  // The name matches pkg without regard to case. What the package owned is removed and not
  // replaced by the earlier default: ^B ends up unbound, while ^A keeps its start-up function.
  unload_bindings("PKG");
  EXPECT_EQ(ctl("FUNCTION BAR EXISTS"), "0");
  EXPECT_EQ(ctl("FUNCTION SEND_LINE EXISTS"), "1");
  EXPECT_EQ(ctl("SEQUENCE ^A GET"), "BEGINNING_OF_LINE");
  EXPECT_EQ(ctl("SEQUENCE ^B GET"), "");
  EXPECT_EQ(ctl("SEQUENCE ^E GET"), "");
  EXPECT_EQ(ctl("SEQUENCE ^Y GET"), "") << "a key bound to a removed function is unbound";
  EXPECT_EQ(ctl("SEQUENCE ^D GET"), "DELETE_CHARACTER");
}

// One script of calls on shared state: FOO is created, replaced, bound to ^Z and destroyed, and
// later rows see the effect, so rows cannot be moved freely.
TEST_F(KeysTest, Bindctl) {
  struct Step {
    const char *input;
    const char *result;
  };
  // Words may be abbreviated and ignore case; G alone means GETPACKAGE, not GET. A quoted body
  // ends at its closing quote and the rest is ignored. MATCH compares prefixes, PMATCH takes
  // wildcards. Destroying FOO empties ^Z, and clearing the ESC O map leaves the ESC [ one intact,
  // so a second CLEAR answers 0.
  const Step steps[] = {
      {"", ""},
      {"XYZ", ""},
      {"FUNCTION FOO", ""},
      {"FUNCTION FOO EXISTS", "0"},
      {"FUNCTION NOTHING EXISTS", "1"},
      {"FUNCTION FOO GET", ""},
      {"FUNCTION FOO CREATE /echo hi", "1"},
      {"function foo get", "alias /echo hi"},
      {"FUNCTION FOO CREATE \"/echo a; /echo b\" ignored", "1"},
      {"FUNCTION FOO GET", "alias /echo a; /echo b"},
      {"FUNCTION SEND_LINE GET", "internal"},
      {"FUNCTION SEND_LINE CREATE /echo", "0"},
      {"FUNCTION SEND_LINE DESTROY", "0"},
      {"FUNCTION FOO GETPACKAGE", ""},
      {"FUNCTION FOO SETPACKAGE mine", "1"},
      {"FUNCTION FOO G", "mine"},
      {"FUNCTION NOPE SETPACKAGE mine", "0"},
      {"FUNCTION scroll_ MATCH", "SCROLL_BACKWARD SCROLL_END SCROLL_FORWARD SCROLL_START"},
      {"FUNCTION *window PMATCH",
       "NEXT_WINDOW PREVIOUS_WINDOW SWAP_LAST_WINDOW SWAP_NEXT_WINDOW SWAP_PREVIOUS_WINDOW"},
      {"SEQUENCE ^A GET", "BEGINNING_OF_LINE"},
      {"SEQUENCE ^Z SET type_text hi  there", "1"},
      {"SEQUENCE ^Z get", "TYPE_TEXT hi  there"},
      {"SEQUENCE ^Z SET FOO", "1"},
      {"SEQUENCE ^Z GET", "FOO"},
      {"FUNCTION FOO DESTROY", "1"},
      {"FUNCTION FOO EXISTS", "0"},
      {"SEQUENCE ^Z GET", ""},
      {"SEQUENCE ^A SET NOSUCH", "0"},
      {"SEQUENCE ^Xa GET", ""},
      {"SEQUENCE ^A SETPACKAGE pk", ""},
      {"SEQUENCE ^A GETPACKAGE", "pk"},
      {"SEQUENCE ^Xa SETPACKAGE pk", "0"},
      {"SEQUENCE ^A FROB", ""},
      {"MAP ^[O", "^[O^Z ^[O1~ ^[O4~ ^[O5~ ^[O6~ ^[OC ^[OD ^[OF ^[OG ^[OH ^[OI ^[On ^[Op"},
      {"MAP ^[O XYZ", ""},
      {"MAP ^[O CLEAR", "1"},
      {"MAP ^[O", ""},
      {"MAP ^[O CLEAR", "0"},
      {"SEQUENCE ^[OC GET", ""},
      {"SEQUENCE ^[[C GET", "FORWARD_CHARACTER"},
  };
  for (const Step &step : steps) EXPECT_EQ(ctl(step.input), step.result) << step.input;
  // ^Z went with FOO, and the ESC O map was cleared above.
  const std::string start =
      "^A ^B ^C ^D ^E ^F ^G ^H ^I ^J ^K ^L ^M ^O ^Q ^S ^U ^V ^W ^X ^Y ^[. ^[< ^[> ^[[^Z ^[[1~";
  // Only the beginning is compared, so bindings further down the list can change without breaking
  // the test.
  EXPECT_EQ(ctl("MAP").substr(0, start.size()), start);
}

}  // namespace
