// Script file reading: the stream handle, whole-file reads and the in-memory readers.
#include "loadfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "alloc.h"

namespace {

// Tests script file reading against real files in a temporary directory made afresh for each test,
// and against text held in memory. write() puts bytes on disk and returns the path that
// zelk_fopen() takes, and slurp() runs open, whole-file read, close and free in one go and returns
// copies. Closing a handle and freeing it are separate steps, so a handle can still be passed to
// the readers after zelk_fclose(). The in-memory readers have no handle: their whole state is the
// cursor and the remaining count, which the caller owns and they advance.
class LoadfileTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelk-loadfile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string write(const std::string &name, const std::string &contents) {
    std::string path = dir_ + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed out.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  // Slurps a file: its bytes as read, the count, and the size of the buffer they landed in.
  struct Slurped {
    std::string text;
    int64_t count;
    int32_t capacity;
    char after;  // the byte behind the text
  };
  Slurped slurp(const std::string &path) {
    zelk_loadfile *elf = zelk_fopen(path.c_str(), "r", 0);
    EXPECT_NE(elf, nullptr);
    char *buffer = nullptr;
    // Starts at a value that no read gives, so the comparison with count fails if the size is
    // never stored.
    int64_t size = -7;
    int64_t count = slurp_elf_file(elf, &buffer, &size);
    EXPECT_EQ(count, size);
    // Built from the count rather than up to the first zero byte, so "a\0b\xff" keeps its four
    // bytes. The buffer's size and the byte behind the text must be taken here too, before the
    // buffer is freed.
    Slurped result{std::string(buffer, static_cast<size_t>(count)), count, alloc_size(buffer),
                   buffer[count]};
    zelk_fclose(elf);
    new_free(&elf);
    new_free(&buffer);
    return result;
  }

  std::string dir_;
};

TEST_F(LoadfileTest, SlurpReadsWholeFilesAndEndsWithAZeroByte) {
  struct Case {
    const char *name;
    std::string contents;
    // Buffers grow in steps of 8192 and must also hold the closing zero byte. So 8192 bytes of
    // text already need a second step (16384), and 20000 bytes need three (24576).
    int32_t capacity;
  } cases[] = {
      {"empty", "", 8192},
      {"short", "echo hi\n", 8192},
      {"binary", std::string("a\0b\xff", 4), 8192},
      {"exactly one step", std::string(8192, 'x'), 16384},
      {"over two steps", std::string(20000, 'y'), 24576},
  };
  for (const Case &c : cases) {
    Slurped got = slurp(write(c.name, c.contents));
    EXPECT_EQ(got.text, c.contents) << c.name;
    EXPECT_EQ(got.count, static_cast<int64_t>(c.contents.size())) << c.name;
    EXPECT_EQ(got.capacity, c.capacity) << c.name;
    EXPECT_EQ(got.after, '\0') << c.name;
  }
}

TEST_F(LoadfileTest, SlurpWithoutHandleOrBuffer) {
  char *buffer = nullptr;
  int64_t size = 0;
  EXPECT_EQ(slurp_elf_file(nullptr, &buffer, &size), -1);
  zelk_loadfile *elf = zelk_fopen(write("f", "abc").c_str(), "r", 0);
  EXPECT_EQ(slurp_elf_file(elf, nullptr, &size), -1);
  // Ends the stream only; the handle itself stays allocated until new_free() below.
  zelk_fclose(elf);
  // A handle whose stream is gone reads as empty, within the buffer.
  EXPECT_EQ(slurp_elf_file(elf, &buffer, &size), 0);
  EXPECT_EQ(buffer[0], '\0');
  new_free(&buffer);
  new_free(&elf);
}

TEST_F(LoadfileTest, StringFgetsTakesLinesAndCutsLongOnes) {
  struct Case {
    const char *name;
    std::string text;
    // Counts text bytes only, so a line may fill it completely: with 3, "abcdefgh" is stored as
    // "abc" and its zero byte goes into a fourth byte.
    int64_t buffer_size;
    std::vector<std::string> lines;  // each as stored, without its zero byte
  } cases[] = {
      {"last line without newline", "a\nb", 100, {"a\n", "b"}},
      {"0xFF ends a line and is dropped",
       "ab\xff"
       "cd\n",
       100,
       {"ab", "cd\n"}},
      {"empty line", "\n\n", 100, {"\n", "\n"}},
      {"long line is cut, the rest consumed", "abcdefgh\nxy\n", 3, {"abc", "xy\n"}},
      {"line exactly the buffer", "abc\n", 4, {"abc\n"}},
  };
  for (const Case &c : cases) {
    const char *cursor = c.text.data();
    int64_t left = static_cast<int64_t>(c.text.size());
    std::vector<std::string> got;
    // One byte more than the size passed on, for that zero byte. The '#' filling makes a missing
    // terminator show.
    std::vector<char> buffer(static_cast<size_t>(c.buffer_size) + 1, '#');
    // The result includes the zero byte: "a\n" gives 3, and even a line stored as empty would give
    // 1. That leaves 0 to mean the end of the text alone.
    while (int64_t stored = string_fgets(buffer.data(), c.buffer_size, &cursor, &left)) {
      ASSERT_EQ(buffer[static_cast<size_t>(stored) - 1], '\0') << c.name;
      got.emplace_back(buffer.data(), static_cast<size_t>(stored) - 1);
    }
    EXPECT_EQ(got, c.lines) << c.name;
    EXPECT_EQ(left, 0) << c.name;
  }
}

TEST_F(LoadfileTest, StringFgetcAndFeof) {
  std::string text = "a\xff";
  const char *cursor = text.data();
  int64_t left = 2;
  EXPECT_EQ(string_fgetc(&cursor, &left), 'a');
  EXPECT_EQ(string_fgetc(&cursor, &left), -1) << "0xFF reads as -1 although it is data";
  EXPECT_EQ(left, 0);
  // Since -1 may be data or the end, only the remaining count can tell a caller which it was.
  EXPECT_EQ(string_feof(cursor, left), 1);
  EXPECT_EQ(string_fgetc(&cursor, &left), -1);
  EXPECT_EQ(left, 0) << "no byte is taken at the end";
  EXPECT_EQ(string_feof(text.data(), 1), 0);
  EXPECT_EQ(string_feof(text.data(), -3), 1);
}

TEST_F(LoadfileTest, OpeningAndTheStreamReaders) {
  std::string missing = dir_ + "/missing";
  testing::internal::CaptureStdout();
  EXPECT_EQ(zelk_fopen(missing.c_str(), "r", 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "silent without do_error";
  testing::internal::CaptureStdout();
  EXPECT_EQ(zelk_fopen(missing.c_str(), "r", 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Cannot open file " + missing + ": No such file or directory\n");

  zelk_loadfile *elf = zelk_fopen(write("lines", "xy\nz").c_str(), "r", 1);
  ASSERT_NE(elf, nullptr);
  EXPECT_EQ(zelk_fgetc(elf), 'x');
  char line[16];
  // Character and line reads share one position: 'x' is already taken, so the line starts at 'y'.
  EXPECT_STREQ(zelk_fgets(line, sizeof line, elf), "y\n");
  EXPECT_STREQ(zelk_fgets(line, sizeof line, elf), "z");
  EXPECT_EQ(zelk_fgetc(elf), -1);
  EXPECT_EQ(zelk_feof(elf), 1);
  EXPECT_EQ(zelk_fclose(elf), 0);
  // Without a stream every reader reports the end.
  EXPECT_EQ(zelk_fgetc(elf), -1);
  EXPECT_EQ(zelk_fgets(line, sizeof line, elf), nullptr);
  EXPECT_EQ(zelk_feof(elf), 1);
  EXPECT_EQ(zelk_fclose(elf), -1);
  new_free(&elf);

  struct stat sb;
  EXPECT_EQ(zelk_stat(missing.c_str(), &sb), -1);
  EXPECT_EQ(zelk_stat(dir_.c_str(), &sb), 0);
  EXPECT_TRUE(S_ISDIR(sb.st_mode));
}

}  // namespace
