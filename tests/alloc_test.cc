// The client allocator, dynamic strings and panic.
#include "alloc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dstring.h"
#include "irc.h"
#include "panic.h"
#include "screen.h"
#include "test_output.h"

namespace {

// Runs body under the recovery point with standard error captured; returns what it printed.
std::string panic_text(const std::function<void()> &body, bool *panicked = nullptr) {
  testing::internal::CaptureStderr();
  // Standard output is captured as well and appended after standard error, so position 0 of the
  // result is the start of the error text whenever there is any.
  testing::internal::CaptureStdout();
  bool completed = panic_recovery_point(body);
  std::string err = testing::internal::GetCapturedStderr();
  err += testing::internal::GetCapturedStdout();
  // The recovery point reports completion, so the caller's flag is the opposite.
  if (panicked) *panicked = !completed;
  return err;
}

// Escapes a text for the POSIX extended expressions that death tests match.
std::string quote_regex(const std::string &text) {
  std::string out;
  for (char ch : text) {
    // Puts a backslash before each special character, so "[a.cc/1]" becomes "\[a\.cc/1\]". Without
    // it the brackets would be read as a character class.
    if (strchr("\\^$.|?*+()[]{}", ch)) out += '\\';
    out += ch;
  }
  return out;
}

TEST(Alloc, HeaderHoldsMagicAndRequestedSize) {
  char *p = (char *)new_malloc(5);
  // The header is the eight bytes before the returned pointer: the magic word, then the size as
  // requested.
  uint32_t *words = (uint32_t *)(p - 8);
  EXPECT_EQ(words[0], 0x7FBDCE70u);
  EXPECT_EQ((int32_t)words[1], 5);
  // A request for no bytes still gives a real block that has to be freed.
  void *zero = new_malloc(0);
  EXPECT_NE(zero, nullptr);
  new_free(&zero);
  new_free(&p);
}

TEST(Alloc, FreeingNullDoesNothingAndFreeReturnsNull) {
  char *p = nullptr;
  // Freeing takes the address of the pointer so that it can clear it; one that is already null is
  // accepted.
  EXPECT_EQ(new_free(&p), nullptr);
  EXPECT_EQ(p, nullptr);
  p = (char *)new_malloc(3);
  EXPECT_EQ(new_free(&p), nullptr);
  EXPECT_EQ(p, nullptr);
}

TEST(Alloc, ReallocNeverShrinks) {
  char *p = (char *)new_malloc(10);
  char *same = p;
  // A smaller request returns the same block and keeps the recorded size of 10, not 4.
  EXPECT_EQ(new_realloc(&p, 4), same);
  EXPECT_EQ(alloc_size(p), 10);
  // A size of 0 does not free the block.
  EXPECT_EQ(new_realloc(&p, 0), same);
  new_realloc(&p, 1000);
  EXPECT_EQ(alloc_size(p), 1000);
  char *fresh = nullptr;
  // A null pointer makes this a plain allocation.
  new_realloc(&fresh, 7);
  EXPECT_EQ(alloc_size(fresh), 7);
  // Here the address of the pointer is itself null, which gives null instead of a panic.
  EXPECT_EQ(really_new_realloc(nullptr, 7, "x", 1), nullptr);
  new_free(&p);
  new_free(&fresh);
}

TEST(Alloc, SecondFreePanicsNamingTheSecondCaller) {
  void *p = new_malloc(8);
  // new_free clears p, so a second free of the same block needs its own copy of the address.
  void *copy = p;
  new_free(&p);
  // A failed check leaves the process unable to report another one, so it runs in a child.
  EXPECT_EXIT(
      {
        if (panic_recovery_point([&] { really_new_free(&copy, "second.cc", 42); })) abort();
        exit(0);
      },
      testing::ExitedWithCode(0),
      quote_regex("Panic: [ZELK5-3.0.3 (2170):free()d the same address twice from "
                  "[second.cc/42].]"));
}

TEST(Alloc, LiveSetStaysExactThroughManyFreesInAnyOrder) {
  std::vector<void *> blocks;
  // Sizes run from 0 to 96, so blocks of no bytes are among them.
  for (int i = 0; i < 20000; i++) blocks.push_back(new_malloc(static_cast<uint32_t>(i % 97)));
  std::vector<void *> freed;
  // The fixed seed gives the same order on every run, so a failure can be repeated.
  std::mt19937 order(7);
  std::shuffle(blocks.begin(), blocks.end(), order);
  for (size_t i = 0; i < blocks.size(); i += 3) {
    // The address is noted before new_free clears the entry; those null entries are skipped in the
    // next loop.
    freed.push_back(blocks[i]);
    new_free(&blocks[i]);
  }
  for (void *p : blocks) {
    if (p) {
      ASSERT_TRUE(alloc_is_live(p));
    }
  }
  int still_live = 0;
  // No new_malloc has run since the frees. One could hand out a freed address again, which would
  // then count as live.
  for (void *p : freed) still_live += alloc_is_live(p);
  EXPECT_EQ(still_live, 0);
  for (void *&p : blocks) new_free(&p);
}

TEST(Alloc, TooLargeRequestPanics) {
  // 0x80000000 is 2147483648, one more than a signed 32-bit size can hold.
  std::string err = panic_text([] { really_new_malloc(0x80000000u, "big.cc", 7); });
  EXPECT_NE(err.find("Malloc(2147483648) request is too large from [big.cc/7], giving up!"),
            std::string::npos)
      << err;
}

// With the window up, the notice is shown in the current window as well; in the plain mode
// standard error is where the user looks.
TEST(Alloc, PanicNoticeIsShownWhileTheWindowIsUp) {
  const std::vector<std::string> notice = {
      "A critical logic error has occurred.",
      "To protect you from a crash, the client has aborted what you were doing.",
      "Please copy this notice into a bug report for the zelk maintainers.",
      "Panic: [ZELK5-3.0.3 (2170):test 4]",
      "You can refresh your screen to make this message go away",
  };
  int old_dumb_mode = dumb_mode;
  // Output needs a screen to appear in, so one is made unless an earlier test already did.
  if (main_screen == -1) create_new_screen();
  for (int plain : {0, 1}) {
    dumb_mode = plain;
    std::string err;
    // shown_by collects the window's lines while panic_text, inside it, catches the standard
    // streams. The window is expected to stay empty in plain mode, yet standard error gets the
    // notice in both.
    std::vector<std::string> shown =
        shown_by([&] { err = panic_text([] { panic(1, "test %d", 4); }); });
    EXPECT_EQ(shown, plain ? std::vector<std::string>{} : notice) << "plain mode " << plain;
    EXPECT_NE(err.find("Panic: [ZELK5-3.0.3 (2170):test 4]\n"), std::string::npos) << err;
  }
  // The mode is global and would otherwise carry over into later tests.
  dumb_mode = old_dumb_mode;
}

TEST(Alloc, PanicNoticeAndCallStackGoToStandardError) {
  std::string err = panic_text([] { panic(1, "test %d", 3); });
  // Position 0 means that nothing is printed ahead of the notice.
  EXPECT_EQ(err.find("A critical logic error has occurred.\n"
                     "To protect you from a crash, the client has aborted what you were doing.\n"),
            0u);
  EXPECT_NE(err.find("Panic: [ZELK5-3.0.3 (2170):test 3]\n"
                     "You can refresh your screen to make this message go away\n"),
            std::string::npos)
      << err;
  // Panics that completed leave the next one free to report normally.
  EXPECT_NE(panic_text([] { panic(0, "again"); }).find("again"), std::string::npos);
}

struct DumpCase {
  const char *description;
  // Built with an explicit length and copied without a terminator, so the dump has to go by the
  // size in the header.
  std::string bytes;
  std::string expected_lines;
};

class AllocDump : public testing::TestWithParam<DumpCase> {};

// Each failed check runs in a child, as above.
TEST_P(AllocDump, OverwrittenMagicIsReportedWithADump) {
  const DumpCase &c = GetParam();
  char *p = (char *)new_malloc((uint32_t)c.bytes.size());
  memcpy(p, c.bytes.data(), c.bytes.size());
  ((uint32_t *)(p - 8))[0] = 0x12345678;
  // The three pieces must appear in this order: the reason, the dump, then the failed check with
  // the caller's file and line.
  std::string expected = quote_regex("Because of: [testing]\n") + ".*" +
                         quote_regex(c.expected_lines) + ".*" +
                         quote_regex("new_free()'s magic check failed from [dump.cc/9].");
  // The child inherits the header already damaged above, and exits with 0 once the recovery point
  // has caught the panic.
  EXPECT_EXIT(
      {
        dup2(2, 1);  // death tests read standard error
        panic_recovery_point([&] { fatal_malloc_check(p, "testing", "dump.cc", 9); });
        exit(0);
      },
      testing::ExitedWithCode(0), expected);
  ((uint32_t *)(p - 8))[0] = kAllocMagic;
  // The damage was done in this process, so the magic had to be restored first; otherwise this
  // free would fail the same check.
  new_free(&p);
}

// Unprintable bytes appear as hexadecimal in angle brackets, 0x01 as <01>. A dump stops after 64
// bytes and marks the cut with ">", so 100 bytes show 64. Cases are named by index because test
// names may not contain the spaces in the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllocDump,
    testing::Values(DumpCase{"three bytes", std::string("ab\x01", 3), "Dump: [ab<01>]\n"},
                    DumpCase{"100 bytes cut at 64", std::string(100, 'z'),
                             "Dump: [" + std::string(64, 'z') + ">]\n"},
                    DumpCase{"0xFF is not printable", std::string("\xff", 1), "Dump: [<FF>]\n"}),
    [](const testing::TestParamInfo<DumpCase> &info) { return std::to_string(info.index); });

TEST(Alloc, SecondBadCheckAbortsWithoutReport) {
  // The pattern matches the first check's report, where a null address prints as [NULL]. The
  // second check has to end the process, since a normal return from the statement would fail the
  // test.
  EXPECT_DEATH(
      {
        dup2(2, 1);
        panic_recovery_point([] { fatal_malloc_check(nullptr, nullptr, "a.cc", 1); });
        panic_recovery_point([] { fatal_malloc_check(nullptr, nullptr, "a.cc", 2); });
      },
      "Address: \\[NULL\\]");
}

TEST(DString, StrcpyReusesAndFrees) {
  char *p = nullptr;
  malloc_strcpy(&p, "hello");
  EXPECT_STREQ(p, "hello");
  char *block = p;
  // Source and destination are the same text, so the block must not be freed before the copy.
  malloc_strcpy(&p, p);
  EXPECT_EQ(p, block);
  // A shorter text fits the old block, which is kept.
  malloc_strcpy(&p, "hi");
  EXPECT_EQ(p, block);
  EXPECT_STREQ(p, "hi");
  malloc_strcpy(&p, "a much longer string than before");
  EXPECT_STREQ(p, "a much longer string than before");
  // A null source frees the block and clears the pointer.
  EXPECT_EQ(malloc_strcpy(&p, nullptr), nullptr);
  EXPECT_EQ(p, nullptr);
}

TEST(DString, StrcatAndStrcdup) {
  char *p = nullptr;
  // Appending null to null still makes an empty string, not null.
  malloc_strcat(&p, nullptr);
  EXPECT_STREQ(p, "");
  malloc_strcat(&p, "ab");
  malloc_strcat(&p, nullptr);
  malloc_strcat(&p, "cd");
  EXPECT_STREQ(p, "abcd");
  // The source lies inside the block being extended, so "cd" has to survive a move of that block.
  malloc_strcat(&p, p + 2);
  EXPECT_STREQ(p, "abcdcd");
  new_free(&p);

  // The first argument is the number of texts that follow; a null among them adds nothing.
  char *dup = malloc_strcdup(2, "x", (const char *)nullptr);
  EXPECT_STREQ(dup, "x");
  new_free(&dup);
  // A count this high is refused with null, although just one text is passed.
  EXPECT_EQ(malloc_strcdup(2049, "x"), nullptr);
  // No texts give an empty string that still has to be freed.
  char *none = malloc_strcdup(0);
  EXPECT_STREQ(none, "");
  new_free(&none);
}

TEST(DString, StrextAndSprintf) {
  // Length 0 gives null, not an empty string.
  EXPECT_EQ(malloc_strext("abc", 0), nullptr);
  char *e = malloc_strext("abcdef", 3);
  EXPECT_STREQ(e, "abc");
  new_free(&e);
  // The length is only an upper limit: copying stops at the end of the text.
  e = malloc_strext("ab", 5);
  EXPECT_STREQ(e, "ab");
  new_free(&e);

  char *p = nullptr;
  malloc_sprintf(&p, "%s-%d", "x", 12);
  EXPECT_STREQ(p, "x-12");
  malloc_sprintf(&p, "[%s][%s]", p, p);  // the old value is freed only after formatting
  EXPECT_STREQ(p, "[x-12][x-12]");
  std::string wide(5000, 'w');
  // Without a destination the result is only returned, and 5000 characters come through uncut.
  char *q = malloc_sprintf(nullptr, "%s", wide.c_str());
  EXPECT_EQ(wide, q);
  new_free(&q);
  // A null format frees the old value and clears the pointer.
  EXPECT_EQ(malloc_sprintf(&p, nullptr), nullptr);
  EXPECT_EQ(p, nullptr);
}

TEST(DString, FreedPointerPanics) {
  char *p = nullptr;
  malloc_strcpy(&p, "x");
  // Keeps the address, since new_free clears p.
  char *stale = p;
  new_free(&p);
  std::string err = panic_text([&] { malloc_strcat(&stale, "y"); });
  EXPECT_NE(err.find("free()d pointer passed to malloc_strcat"), std::string::npos);

  // However many blocks were freed since: a pointer that is not live is never read.
  malloc_strcpy(&p, "old");
  char *old = p;
  new_free(&p);
  for (int i = 0; i < 70000; i++) {
    // Each block is freed at once, so even if old's address is handed out again it is not live
    // when the loop ends.
    char *block = static_cast<char *>(new_malloc(1));
    new_free(&block);
  }
  stale = old;
  err = panic_text([&] { malloc_strcpy(&stale, "y"); });
  EXPECT_NE(err.find("free()d pointer passed to malloc_strcpy"), std::string::npos);
  // Set again so that the second call starts from the same freed address, whatever the first did
  // to the pointer.
  stale = old;
  err = panic_text([&] { malloc_strcat(&stale, "y"); });
  EXPECT_NE(err.find("free()d pointer passed to malloc_strcat"), std::string::npos);
}

}  // namespace
