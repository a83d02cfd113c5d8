// File names, path search, compressed script files and programs on pipes.
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "loadfile.h"

namespace {

// Exercises file-name expansion, path search, transparent decompression and child processes
// against real files and real programs, each test in a fresh directory under /tmp. The fixture
// resolves that directory into dir_, its helpers fill it with plain or compressed files, and
// open_along() reduces one uzfopen call to strings that can be compared. HOME and the working
// directory belong to the whole process, so tests change them freely and TearDown puts them right.
// Tests that start programs read the results back through pipes or from the child's exit status.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelk-files-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array and
    // names the new directory afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char real[kPathBufferSize];
    // /tmp may itself be a symbolic link. With links resolved here, tests can compare dir_ exactly
    // with what normalize_filename returns.
    ASSERT_NE(realpath(tmpl, real), nullptr);
    dir_ = real;
    const char *home = getenv("HOME");
    home_ = home ? home : "";
  }
  // Tests step into the directory; leave it before it goes.
  void TearDown() override {
    EXPECT_EQ(chdir("/"), 0);
    setenv("HOME", home_.c_str(), 1);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string write(const std::string &name, const std::string &contents) {
    std::string path = dir_ + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a compressor started next sees every byte.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  // Runs a compressor on a file of ours; the name is passed in single quotes to the test's shell,
  // which is why the names used with it hold no single quote.
  void compress(const char *program, const std::string &path) {
    // Both compressors replace the file with one that has their suffix: after gzip, gz.irc is gone
    // and only gz.irc.gz is left to be found.
    ASSERT_EQ(std::system((std::string(program) + " -f -- '" + path + "'").c_str()), 0);
  }

  // uzfopen along dir_: what it read (or "<null>"), the name it ended with, and what it said.
  struct Opened {
    std::string text, name, said;
  };
  Opened open_along(const std::string &word, int do_error = 1) {
    char *name = nullptr;
    // uzfopen may replace the name through the pointer, so it gets a heap copy that new_free can
    // release, not the caller's constant text.
    malloc_strcpy(&name, word.c_str());
    struct stat sb;
    testing::internal::CaptureStdout();
    zelk_loadfile *elf = uzfopen(&name, dir_.c_str(), do_error, &sb);
    // The name is copied after the call, so it shows the file actually opened, or the unchanged
    // word when nothing was found.
    Opened result{"<null>", name, ""};
    if (elf) {
      char *buffer = nullptr;
      int64_t size = 0;
      slurp_elf_file(elf, &buffer, &size);
      result.text.assign(buffer, static_cast<size_t>(size));
      zelk_fclose(elf);
      new_free(&elf);
      new_free(&buffer);
    }
    result.said = testing::internal::GetCapturedStdout();
    new_free(&name);
    return result;
  }

  std::string dir_;
  std::string home_;
};

TEST_F(FilesTest, ExpandTwiddle) {
  setenv("HOME", "/home/someone", 1);
  // Root's home differs between systems, so the expected text comes from the password database.
  const passwd *root = getpwnam("root");
  ASSERT_NE(root, nullptr);
  struct Case {
    const char *input;
    int result;
    std::string expanded;
  } cases[] = {
      {"~", 0, "/home/someone"},
      {"~/x/y", 0, "/home/someone/x/y"},
      {"~root/x", 0, std::string(root->pw_dir) + "/x"},
      {"~root", 0, root->pw_dir},
      {"~no_such_user_zz/x", -1, ""},
      {"plain/~name", 0, "plain/~name"},
  };
  for (const Case &c : cases) {
    char out[kPathBufferSize] = "";
    EXPECT_EQ(expand_twiddle(c.input, out), c.result) << c.input;
    if (c.result == 0) {
      EXPECT_EQ(out, c.expanded) << c.input;
    }
  }
  // A name that does not fit is refused, never cut.
  char out[kPathBufferSize];
  // One byte too long: kPathBufferSize characters fill the buffer and leave no room for the
  // terminating NUL.
  std::string longest(kPathBufferSize, 'a');
  EXPECT_EQ(expand_twiddle(longest.c_str(), out), -1);
  // Here each part fits alone but the result does not: kPathBufferSize - 2 characters of HOME plus
  // the 4 of "/abc" make kPathBufferSize + 2.
  setenv("HOME", std::string(kPathBufferSize - 2, 'h').c_str(), 1);
  EXPECT_EQ(expand_twiddle("~/abc", out), -1);
}

TEST_F(FilesTest, NormalizeAndExamine) {
  std::string file = write("f", "12345");
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
  char out[kPathBufferSize];
  EXPECT_EQ(normalize_filename((dir_ + "/sub/../f").c_str(), out), 0);
  EXPECT_EQ(out, file);
  EXPECT_EQ(normalize_filename((dir_ + "/nothing").c_str(), out), -1);
  setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(normalize_filename("~/./f", out), 0);
  EXPECT_EQ(out, file);

  EXPECT_EQ(file_exists(file.c_str()), 1);
  EXPECT_EQ(file_exists("~/f"), 1);
  EXPECT_EQ(file_exists((dir_ + "/nothing").c_str()), 0);
  EXPECT_EQ(file_size(file.c_str()), 5);
  EXPECT_EQ(file_size((dir_ + "/nothing").c_str()), -1);
  EXPECT_EQ(isdir((dir_ + "/sub").c_str()), 1);
  EXPECT_EQ(isdir(file.c_str()), 0);
}

TEST_F(FilesTest, PathSearch) {
  ASSERT_EQ(mkdir((dir_ + "/a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ + "/b").c_str(), 0700), 0);
  write("b/script", "x");
  write("a/both", "x");
  write("b/both", "x");
  // The first entry does not exist, so the search must go on past it. "both" is in a and b, and
  // the earlier entry wins.
  std::string path = dir_ + "/nowhere:" + dir_ + "/a:" + dir_ + "/b";
  struct Case {
    const char *name;
    const char *path;
    int result;
    std::string found;
  } cases[] = {
      {"script", path.c_str(), 0, dir_ + "/b/script"},
      {"both", path.c_str(), 0, dir_ + "/a/both"},
      {"missing", path.c_str(), -1, ""},
      {"script", nullptr, -1, ""},
      {"b/script", "/nowhere", 0, ""},  // a name with "/" that exists here is taken as it is
  };
  // "b/script" is relative and is found only from inside dir_.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  for (const Case &c : cases) {
    char out[kPathBufferSize] = "";
    EXPECT_EQ(path_search(c.name, c.path, out), c.result) << c.name;
    if (c.result == 0) {
      // An empty expected path stands for the name itself, returned unchanged.
      EXPECT_EQ(out, c.found.empty() ? c.name : c.found) << c.name;
    }
  }
}

TEST_F(FilesTest, UzfopenReadsPlainAndCompressedFiles) {
  const std::string body = "echo compressed\n";
  write("plain.irc", "echo plain\n");
  write("gz.irc", body);
  compress("gzip", dir_ + "/gz.irc");
  write("bz.irc", body);
  compress("bzip2", dir_ + "/bz.irc");
  write("tar.tar", body);
  compress("gzip", dir_ + "/tar.tar");
  // Shell and option characters in a name are only ever bytes of an argument.
  const std::string odd = "-odd;name $(touch INJECTED) `x` |&>.irc";
  write(odd, body);
  // The single quotes keep this shell from expanding $(...) or the backquotes, so the setup cannot
  // create INJECTED itself.
  compress("gzip", dir_ + "/" + odd);
  // A name with "/" is taken as given, so here the decompressor would see a leading '-'.
  ASSERT_EQ(mkdir((dir_ + "/-sub").c_str(), 0700), 0);
  write("-sub/x.irc", body);
  compress("gzip", dir_ + "/-sub/x.irc");

  struct Case {
    const char *word;
    std::string text, name;
  } cases[] = {
      {"plain.irc", "echo plain\n", dir_ + "/plain.irc"},
      {"gz.irc", body, dir_ + "/gz.irc.gz"},
      {"gz.irc.gz", body, dir_ + "/gz.irc.gz"},
      {"bz.irc", body, dir_ + "/bz.irc.bz2"},
      {"tar.tar", body, dir_ + "/tar.tar.gz"},
      {odd.c_str(), body, dir_ + "/" + odd + ".gz"},
      {"-sub/x.irc", body, "-sub/x.irc.gz"},
  };
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  for (const Case &c : cases) {
    Opened got = open_along(c.word);
    EXPECT_EQ(got.text, c.text) << c.word;
    EXPECT_EQ(got.name, c.name) << c.word;
    EXPECT_EQ(got.said, "") << c.word;
  }
  // The working directory is dir_ while the files are opened, so a touch run by a shell there
  // would leave INJECTED in this place.
  EXPECT_NE(access((dir_ + "/INJECTED").c_str(), F_OK), 0) << "a shell read the name";
}

TEST_F(FilesTest, UzfopenFailures) {
  ASSERT_EQ(mkdir((dir_ + "/adir").c_str(), 0700), 0);
  Opened missing = open_along("nothing");
  EXPECT_EQ(missing.text, "<null>");
  EXPECT_EQ(missing.said, "File not found: nothing\n");
  EXPECT_EQ(missing.name, "nothing");
  EXPECT_EQ(open_along("nothing", 0).said, "");
  Opened directory = open_along("adir");
  EXPECT_EQ(directory.text, "<null>");
  EXPECT_EQ(directory.said, dir_ + "/adir is a directory\n");
}

TEST_F(FilesTest, ExecPipeFeedsAndCollects) {
  // More than a pipe holds in both directions, so writing and reading must interleave.
  std::string input(200000, 'a');
  input += "\nend\n";
  // len works both ways: it goes in as the number of bytes to write and comes back as the number
  // read.
  size_t len = input.size();
  char cat[] = "cat";
  char *args[] = {cat, nullptr};
  char *out = exec_pipe("cat", input.c_str(), &len, args);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(len, input.size());
  EXPECT_EQ(std::string(out, len), input);
  // The terminator lies just past the counted bytes.
  EXPECT_EQ(out[len], '\0');
  new_free(&out);

  char tr[] = "tr", from[] = "a-z", to[] = "A-Z";
  char *tr_args[] = {tr, from, to, nullptr};
  len = 5;
  out = exec_pipe("tr", "hello", &len, tr_args);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(out, len), "HELLO");
  new_free(&out);
}

TEST_F(FilesTest, OpenExecGivesThreeStreams) {
  char sh[] = "sh", dash_c[] = "-c", script[] = "read line; echo \"out $line\"; echo \"err\" >&2";
  char *args[] = {sh, dash_c, script, nullptr};
  FILE **streams = open_exec("sh", args);
  ASSERT_NE(streams, nullptr);
  fputs("hi\n", streams[0]);
  // Closing flushes the buffered line to the child. Without it, read would go on waiting for input
  // and the fgets below for output.
  fclose(streams[0]);
  char line[64];
  ASSERT_NE(fgets(line, sizeof line, streams[1]), nullptr);
  EXPECT_STREQ(line, "out hi\n");
  ASSERT_NE(fgets(line, sizeof line, streams[2]), nullptr);
  EXPECT_STREQ(line, "err\n");
  fclose(streams[1]);
  fclose(streams[2]);
}

TEST_F(FilesTest, ProgramsHoldOnlyTheirStandardDescriptors) {
  // A descriptor of ours that is not close-on-exec must not reach any program started here.
  int witness = fcntl(open("/dev/null", O_RDONLY), F_DUPFD, 200);
  ASSERT_GE(witness, 200);
  // $$ stays the script's own process id inside the pipeline, so ls lists the descriptors the
  // script was started with. tr turns each newline into a blank.
  std::string lister = write("lister", "#!/bin/sh\nls /proc/$$/fd | tr '\\n' ' '\n");
  ASSERT_EQ(chmod(lister.c_str(), 0755), 0);
  // Blanks on both sides make the search match a whole number: in " 0 1 2 200 " it finds " 200 "
  // but never part of 1200. The listings get a leading blank for the same reason.
  std::string listing_of_witness = " " + std::to_string(witness) + " ";
  char program[] = "lister";
  char *args[] = {program, nullptr};
  auto read_all = [](FILE *fp) {
    std::string text;
    // c is an int so that EOF stays distinct from a byte 0xFF.
    for (int c; (c = fgetc(fp)) != EOF;) text += static_cast<char>(c);
    return text;
  };

  size_t len = 0;
  char *piped = exec_pipe(lister.c_str(), nullptr, &len, args);
  ASSERT_NE(piped, nullptr);
  std::string listing = " " + std::string(piped, len);
  new_free(&piped);
  EXPECT_EQ(listing.find(listing_of_witness), std::string::npos) << "exec_pipe:" << listing;

  FILE **streams = open_exec(lister.c_str(), args);
  ASSERT_NE(streams, nullptr);
  fclose(streams[0]);
  listing = " " + read_all(streams[1]);
  fclose(streams[1]);
  fclose(streams[2]);
  EXPECT_EQ(listing.find(listing_of_witness), std::string::npos) << "open_exec:" << listing;

  // The lister plays the decompressor. It ignores its arguments, so x.gz need not exist.
  zelk_loadfile *elf = open_compression(lister.c_str(), "x.gz");
  ASSERT_NE(elf, nullptr);
  listing = " " + read_all(elf->fp);
  zelk_fclose(elf);
  new_free(&elf);
  EXPECT_EQ(listing.find(listing_of_witness), std::string::npos) << "decompressor:" << listing;
  close(witness);
  // Reaps children until none is left, so that a later test waiting for any child does not collect
  // one of these.
  while (waitpid(-1, nullptr, 0) > 0) {
  }
}

TEST_F(FilesTest, Isdir2ByTypeOrByLooking) {
  write("plain", "x");
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink((dir_ + "/sub").c_str(), (dir_ + "/link").c_str()), 0);
  DIR *dir = opendir(dir_.c_str());
  ASSERT_NE(dir, nullptr);
  // A symbolic link's type says neither: the path is looked at.
  std::map<std::string, int> expected = {{"plain", 0}, {"sub", 1}, {"link", 1}};
  std::map<std::string, int> seen;
  while (struct dirent *entry = readdir(dir))
    if (expected.count(entry->d_name)) seen[entry->d_name] = isdir2(dir_.c_str(), entry);
  closedir(dir);
  // Comparing whole maps also catches an entry that readdir never returned.
  EXPECT_EQ(seen, expected);
  struct dirent unknown = {};
  // With no type given, isdir2 has to look at the path, and a path that does not exist counts as
  // no directory.
  unknown.d_type = DT_UNKNOWN;
  strcpy(unknown.d_name, "missing");
  EXPECT_EQ(isdir2(dir_.c_str(), &unknown), 0);
}

// A decompressor that cannot be run gives an empty stream, but its child says it failed.
TEST_F(FilesTest, DecompressorThatCannotRunExitsNonZero) {
  std::string path = write("data.gz", "not really");
  zelk_loadfile *elf = open_compression("/nonexistent/gunzip", path.c_str());
  // The open itself succeeds even though the program cannot be run; the failure shows only as an
  // empty stream and in the child's status.
  ASSERT_NE(elf, nullptr);
  EXPECT_EQ(fgetc(elf->fp), EOF);
  zelk_fclose(elf);
  new_free(&elf);
  int status = 0;
  // The child must still be there to collect after zelk_fclose, which is expected not to reap it.
  ASSERT_GT(waitpid(-1, &status, 0), 0);
  // An exit status has meaning only after a normal exit, so death by a signal fails here first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
}

}  // namespace
