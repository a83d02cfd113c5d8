// LOAD, WHICH and the loaders: files found along LOAD_PATH, plain and compressed, split into
// statements as a script author expects, and the load stack.
#include "load.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "output.h"
#include "statement.h"
#include "vars.h"

namespace {

// Loads real script files from a temporary directory and compares the statements they produce, and
// the text printed, with what a script author expects. The fixture replaces the hooks in
// load_outside with two recorders, which append to this list: one receives single statements, the
// other a whole block. The statement recorder also acts on a few words by calling the load and
// package handlers or raising a return, so a file can nest loads from within. run() captures what
// was printed and returns it as lines. The list keeps growing across runs until it is cleared.
std::vector<std::string> ran;  // each statement run, or "BLOCK[args] text" for a pf block

std::string where() {
  return std::string(current_loader()) + ":" + std::to_string(current_line());
}

// Stands in for the statement runner; a few words act so that loads can nest and return.
void record_statement(const char *statement) {
  std::string text = statement;
  // Recorded before the word is acted on, so a LOAD appears ahead of the statements of the file it
  // loads.
  ran.push_back(text);
  std::string word = text.substr(0, text.find(' '));
  // A word without arguments gets an empty rest; taking the substring past the end would throw.
  std::string rest = text.size() > word.size() ? text.substr(word.size() + 1) : "";
  if (word == "LOAD" || word == "PACKAGE" || word == "SUBPACKAGE") {
    void (*handler)(const char *, char *, const char *) = word == "LOAD"      ? load
                                                          : word == "PACKAGE" ? packagecmd
                                                                              : subpackagecmd;
    handler(word.c_str(), rest.data(), nullptr);
  } else if (word == "RETURN" && will_catch_return_exceptions) {
    // Raised only while a loader is prepared to catch it. Otherwise the flag would stay set and
    // disturb a later load.
    return_exception = 1;
  } else if (word == "WHERE") {
    // The position is read while the statement runs, so it shows the innermost load at that
    // moment. A missing package is spelled out, because a null pointer cannot be appended to a
    // string.
    ran.back() += " " + where() + " [" + (current_package() ? current_package() : "<null>") + "]";
  } else if (word == "ERROR") {
    my_error("%s", rest.c_str());
  }
}

void record_block(const char *block, const char *args) {
  // "<null>" tells a block without arguments from one with an empty argument string.
  ran.push_back(std::string("BLOCK[") + (args ? args : "<null>") + "] " + block);
}

// Returns only pieces that end in a newline; empty text gives no lines.
std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

class LoadTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() fills in the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/zelk-load-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char real[PATH_MAX];
    // Symbolic links are resolved, so dir_ can be compared with the full paths that appear in
    // messages.
    ASSERT_NE(realpath(tmpl, real), nullptr);
    dir_ = real;
    init_variables_stage1();
    // The first directory does not exist, so every file found shows that the search goes on to the
    // next entry.
    set_var_value(LOAD_PATH_VAR, ("/nonexistent:" + dir_).c_str(), 0);
    set_var_value(COMMENT_HACK_VAR, "OFF", 0);
    set_var_value(DISPLAY_VAR, "ON", 0);
    // From here on loads go to the recorders. TearDown puts the saved hooks back for the other
    // suites.
    load_outside = {record_statement, record_block};
    ran.clear();
  }
  void TearDown() override {
    load_outside = saved_;
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string write(const std::string &name, const std::string &contents, mode_t mode = 0644) {
    std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the contents are on disk
    // before the mode changes and the file is loaded.
    std::ofstream(path, std::ios::binary) << contents;
    chmod(path.c_str(), mode);
    return path;
  }

  // Runs LOAD (or WHICH) with args; returns what was said.
  std::vector<std::string> run(const char *command, const std::string &args) {
    // load() takes a writable argument string, so it gets a copy. It tells LOAD from WHICH by the
    // command name.
    std::string copy = args;
    testing::internal::CaptureStdout();
    load(command, copy.data(), nullptr);
    return split_lines(testing::internal::GetCapturedStdout());
  }

  std::string dir_;
  // Initialised when the fixture object is built, which is before SetUp() replaces the hooks.
  LoadOutside saved_ = load_outside;
};

TEST_F(LoadTest, FindsPlainGzipAndBzip2FilesAlongLoadPath) {
  write("plain.irc", "echo plain\n");
  write("zipped.irc", "echo zipped\n");
  write("bzipped.irc", "echo bzipped\n");
  // gzip replaces the file by zipped.irc.gz, so the name given to LOAD no longer exists as such
  // and is found only with its suffix.
  ASSERT_EQ(std::system(("gzip -f '" + dir_ + "/zipped.irc'").c_str()), 0);
  ASSERT_EQ(std::system(("bzip2 -f '" + dir_ + "/bzipped.irc'").c_str()), 0);
  EXPECT_EQ(run("LOAD", "plain.irc zipped.irc bzipped.irc missing.irc"),
            std::vector<std::string>{"File not found: missing.irc"});
  EXPECT_EQ(ran, (std::vector<std::string>{"echo plain", "echo zipped", "echo bzipped"}));
}

TEST_F(LoadTest, ShellCharactersInANameAreOnlyAName) {
  const std::string name = "a;b $(touch INJECTED) `touch INJECTED` |x&.irc";
  write(name, "echo odd\n");
  ASSERT_EQ(std::system(("cd '" + dir_ + "' && gzip -f -- '" + name + "'").c_str()), 0);
  // The name contains blanks, so double quotes keep it one argument. Nothing is printed and its
  // one statement runs.
  EXPECT_EQ(run("LOAD", "\"" + name + "\""), std::vector<std::string>{});
  EXPECT_EQ(ran, std::vector<std::string>{"echo odd"});
  EXPECT_NE(access((dir_ + "/INJECTED").c_str(), F_OK), 0);
  // A command started by a shell would create the file in the working directory, so that place is
  // checked as well as the script directory.
  EXPECT_NE(access("INJECTED", F_OK), 0);
}

TEST_F(LoadTest, WhichReportsThePathAndRunsNothing) {
  write("found.irc", "echo never\n");
  write("zipped.irc", "echo never\n");
  ASSERT_EQ(std::system(("gzip -f '" + dir_ + "/zipped.irc'").c_str()), 0);
  EXPECT_EQ(run("WHICH", "found.irc zipped.irc nothing.irc"),
            (std::vector<std::string>{dir_ + "/found.irc", dir_ + "/zipped.irc.gz",
                                      "File not found: nothing.irc"}));
  EXPECT_EQ(ran, std::vector<std::string>{});
}

TEST_F(LoadTest, StandardLoaderBuildsStatements) {
  struct Case {
    const char *name;
    const char *text;
    std::vector<std::string> statements;
    std::vector<std::string> said;
  } cases[] = {
      {"alias over four lines",
       "alias foo {\n  echo a\n  echo b\n}\n",
       {"alias foo {echo a;echo b}"},
       {}},
      {"opening brace on its own line",
       "alias foo\n{\n  echo a\n  echo b\n}\n",
       {"alias foo {echo a;echo b}"},
       {}},
      {"two lines, two statements", "echo a\necho b\n", {"echo a", "echo b"}, {}},
      {"';' inside a line does not split it", "echo a; echo b\n", {"echo a; echo b"}, {}},
      {"a line ending in ';' runs at once", "echo a;\n{echo b}\n", {"echo a;", " {echo b}"}, {}},
      {"blank, comment and '#!' lines", "\n   \n# note\n#!x\n  echo a\n", {"echo a"}, {}},
      {"escaped brace is text", "echo \\{ x\n", {"echo \\{ x"}, {}},
      {"continued line", "echo a \\\nb\\\\\nc\n", {"echo a b\\\\", "c"}, {}},
      {"else on the next line joins",
       "if (1) {\n echo y\n}\n{\n echo n\n}\necho z\n",
       {"if (1) {echo y} {echo n}", "echo z"},
       {}},
      {"unexpected close brace, rest of line read",
       "echo a}b\n",
       {"echo ab"},
       {"Right before line [1] of file [FILE]", "Unexpected } in FILE, line 1"}},
      {"comment in the middle of a line",
       "echo a /* note\nstill */ gone\necho b\n",
       {"echo a ", "echo b"},
       {}},
      {"comment closed on its own line", "/* note */\necho a\n", {"echo a"}, {}},
      {"comment closed after code on its line",
       "echo a /* note */ gone\necho b\n",
       {"echo a ", "echo b"},
       {}},
      {"'/*/' does not close", "/*/ open\nstill\n*/\necho a\n", {"echo a"}, {}},
      {"unterminated comment",
       "echo a\n/* open\n",
       {"echo a"},
       {"Right before line [2] of file [FILE]",
        "File FILE ended with an unterminated comment in line 2"}},
      {"braces left open at the end",
       "echo a\nalias x {\necho b\n",
       {"echo a"},
       {"Right before line [3] of file [FILE]",
        "Unexpected EOF in FILE trying to match '{' at line 2"}},
      {"top level is not expanded", "echo $0 $*\n", {"echo $0 $*"}, {}},
  };
  for (const Case &c : cases) {
    std::string path = write("case.irc", c.text);
    // The rows share one file name and one list, so what the last row ran is removed first.
    ran.clear();
    std::vector<std::string> said = run("LOAD", "case.irc");
    EXPECT_EQ(ran, c.statements) << c.name;
    std::vector<std::string> expected;
    // Taken by value because FILE is replaced by the path, which is known only at run time.
    for (std::string line : c.said) {
      for (size_t at; (at = line.find("FILE")) != std::string::npos;) line.replace(at, 4, path);
      expected.push_back(line);
    }
    EXPECT_EQ(said, expected) << c.name;
  }
}

TEST_F(LoadTest, CommentHackOnlyOpensCommentsAtTheStartOfALine) {
  set_var_value(COMMENT_HACK_VAR, "ON", 0);
  // The comment after "echo a" stays text because it does not start its line. The indented one
  // still opens, since blanks before it do not count.
  write("hack.irc", "echo a /* b */\n  /* comment\n*/\necho c\n");
  run("LOAD", "hack.irc");
  EXPECT_EQ(ran, (std::vector<std::string>{"echo a /* b */", "echo c"}));
}

TEST_F(LoadTest, ExecutableFiles) {
  write("script.irc", "#!/usr/bin/zelk\necho a\n", 0755);
  write("binary.irc", "echo b\n", 0755);
  write("block.irc", "echo c\n", 0755);
  // The standard loader accepts an executable file with a "#!" line silently and runs one without
  // it after a caution. The pf loader refuses the latter, so only two statements run.
  std::vector<std::string> said = run("LOAD", "script.irc binary.irc -pf block.irc");
  EXPECT_EQ(ran, (std::vector<std::string>{"echo a", "echo b"}));
  EXPECT_EQ(said, (std::vector<std::string>{
                      "Caution -- " + dir_ +
                          "/binary.irc is marked as an executable; loading binaries results in "
                          "undefined behavior.",
                      "Cannot open " + dir_ + "/block.irc -- executable file"}));
}

TEST_F(LoadTest, PfLoaderRunsOneBlockWithTheScriptArguments) {
  write("pf.irc", "#!/usr/bin/zelk\n  echo a;\n\n# note\n\techo $0;\n  }\n", 0755);
  write("std.irc", "echo $0\n");
  // With -args the words after the first file name are arguments and not more files. The pf loader
  // drops blank lines, comments and indentation, and joins the rest with blanks into one block.
  run("LOAD", "-pf -args pf.irc one two");
  // The standard loader passes its statement on unexpanded, so $0 stays as written.
  run("LOAD", "-args std.irc one two");
  // A bare "-" also picks the pf loader, here without arguments.
  run("LOAD", "- pf.irc");
  EXPECT_EQ(ran, (std::vector<std::string>{"BLOCK[one two] echo a; echo $0; }", "echo $0",
                                           "BLOCK[<null>] echo a; echo $0; }"}));
}

TEST_F(LoadTest, ReturnEndsOnlyItsFile) {
  write("first.irc", "echo a\nRETURN\necho b\n");
  write("second.irc", "echo c\n");
  run("LOAD", "first.irc second.irc");
  EXPECT_EQ(ran, (std::vector<std::string>{"echo a", "RETURN", "echo c"}));
  // The flag has to be down again after the first file, or the second would end before its
  // statement ran.
  EXPECT_EQ(return_exception, 0);
  EXPECT_EQ(will_catch_return_exceptions, 0);
}

TEST_F(LoadTest, NestingStopsAtTenLevels) {
  // The file loads itself. WHERE gives each level a second line, whose start triggers the LOAD and
  // which runs after the inner load has returned.
  write("nest.irc", "LOAD nest.irc\nWHERE\n");
  std::vector<std::string> said = run("LOAD", "nest.irc");
  std::string file = dir_ + "/nest.irc";
  // A statement at the top level runs when the next line begins.
  std::vector<std::string> expected{"Right before line [2] of file [" + file + "]"};
  // Ten levels are open when the next LOAD is refused: the innermost is named above and the nine
  // around it here.
  for (int i = 0; i < 9; i++)
    expected.push_back("Loaded right before line [2] of file [" + file + "]");
  expected.push_back("*** No more than 10 levels of LOADs allowed");
  EXPECT_EQ(said, expected);
  // Every one of the ten levels goes on with its next line once the inner ones are done.
  int wheres = 0;
  // Compared as a prefix because the recorder appends the position to each WHERE.
  for (const std::string &statement : ran) wheres += statement.rfind("WHERE", 0) == 0;
  EXPECT_EQ(wheres, 10);
  // With no load in progress the line is -1, the package null and the file name empty.
  EXPECT_EQ(current_line(), -1);
  EXPECT_EQ(current_package(), nullptr);
  EXPECT_STREQ(current_filename(), "");
}

TEST_F(LoadTest, PackagesAndTheLoadStack) {
  write("outer.irc", "PACKAGE top\nWHERE\nLOAD inner.irc\nWHERE\n");
  // The inner file starts with the package of the outer one, and SUBPACKAGE extends it to
  // top::sub. Back in the outer file it is top again. The file alone.irc has no package to extend,
  // so it gets plain solo. The last statement of a file has no following line and shows its own
  // number.
  write("inner.irc", "WHERE\nSUBPACKAGE sub\n\nWHERE\n");
  write("alone.irc", "SUBPACKAGE solo\nWHERE\n");
  run("LOAD", "outer.irc alone.irc");
  // Each statement runs when the next line begins, so the line shown is the one after it.
  EXPECT_EQ(ran, (std::vector<std::string>{"PACKAGE top", "WHERE std:3 [top]", "LOAD inner.irc",
                                           "WHERE std:2 [top]", "SUBPACKAGE sub",
                                           "WHERE std:4 [top::sub]", "WHERE std:4 [top]",
                                           "SUBPACKAGE solo", "WHERE std:2 [solo]"}));
  ran.clear();
  char package[] = "ignored";
  packagecmd("PACKAGE", package, nullptr);
  EXPECT_EQ(current_package(), nullptr) << "PACKAGE outside a load does nothing";
}

TEST_F(LoadTest, NonUtf8FilesAreRecoded) {
  write("latin1.irc", "echo caf\xe9\n");
  // The notice is said while the display is off for the load.
  EXPECT_EQ(run("LOAD", "-encoding ISO-8859-1 latin1.irc"), std::vector<std::string>{});
  // The single byte e9 is an accented e in ISO-8859-1 and becomes the two bytes c3 a9 in UTF-8.
  EXPECT_EQ(ran, std::vector<std::string>{"echo caf\xc3\xa9"});
}

TEST_F(LoadTest, NothingLoadsWithoutLoadPath) {
  write("plain.irc", "echo plain\n");
  set_var_value(LOAD_PATH_VAR, nullptr, 0);
  // The complaint comes once for each file name.
  EXPECT_EQ(run("LOAD", "plain.irc other.irc"),
            (std::vector<std::string>{"*** LOAD_PATH has not been set",
                                      "*** LOAD_PATH has not been set"}));
  EXPECT_EQ(ran, std::vector<std::string>{});
}

TEST_F(LoadTest, DisplayIsRestoredOnlyWhenDisplayIsOn) {
  write("quiet.irc", "echo a\n");
  run("LOAD", "quiet.irc");
  EXPECT_EQ(get_window_display(), 1);
  set_var_value(DISPLAY_VAR, "OFF", 0);
  run("LOAD", "quiet.irc");
  EXPECT_EQ(get_window_display(), 0);
  // The window display is not reset by the fixture, so it is switched on again for the tests that
  // follow.
  set_window_display(1);
}

}  // namespace
