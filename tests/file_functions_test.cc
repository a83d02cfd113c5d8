// The script file handles, database handles, file-system and network functions through the
// interpreter, in a temporary directory that is the current one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_handles.h"
#include "function_args.h"
#include "recode.h"
#include "script_functions.h"
#include "sessionlog.h"
#include "transform.h"

namespace {

class FileFunctions : public ScriptFunctions {
 protected:
  void SetUp() override {
    ScriptFunctions::SetUp();
    init_transforms();
    char tmpl[] = "/tmp/zelk-ffunc-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(realpath(tmpl, real), nullptr);
    dir_ = real;
    ASSERT_EQ(getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(old_cwd_), 0);
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
    ScriptFunctions::TearDown();
  }

  void write_file(const std::string &name, const std::string &text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }
  std::string file_text(const std::string &name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // echo with every "#" replaced by the refnum ref.
  static std::string call(const std::string &text, const std::string &ref) {
    std::string out;
    for (char c : text) out += c == '#' ? ref : std::string(1, c);
    return echo(out);
  }

  std::string dir_;
  char old_cwd_[PATH_MAX];
};

TEST_F(FileFunctions, WriteReadSeekRoundTrip) {
  std::string w = echo("$open(a.txt W)");
  ASSERT_GT(std::stoi(w), 0);
  EXPECT_EQ(call("$write(# first line)", w), "11");  // the text's length and the newline
  EXPECT_EQ(call("$write(# second)", w), "7");
  // A number past 32 bits names no handle, not the one its low bits name.
  std::string alias = std::to_string(std::stoll(w) + (1LL << 32));
  EXPECT_EQ(call("$write(# lost)", alias), "-1");
  EXPECT_EQ(call("$writeb(# lost)", alias), "-1");
  EXPECT_EQ(call("$writeb(W# lost)", alias), "-1");
  EXPECT_EQ(call("$eof(#)", alias), "-1");
  EXPECT_EQ(call("$close(#)", w), "0");
  EXPECT_EQ(call("$close(#)", w), "-1");
  EXPECT_EQ(file_text("a.txt"), "first line\nsecond\n");

  std::string r = echo("$open(a.txt R)");
  EXPECT_EQ(std::stoi(r), std::stoi(w) + 1);  // refnums are never reused
  struct Step {
    const char *call, *expected;
  } steps[] = {
      {"$read(#)", "first line"},  {"$ftell(#)", "11"},        {"$read(#)", "second"},
      {"$eof(#)", "0"},            {"$read(#)", ""},           {"$fseek(# -7 end)", "0"},
      {"$read(#)", "second"},      {"$fseek(# 6 SET)", "0"},   {"$fseek(# -1 cur)", "0"},
      {"$read(# 4)", " lin"},      {"$fseek(# 0 BEGIN)", "-1"}, {"$fseek(# 0)", ""},
      {"$frewind(#)", "0"},        {"$fskip(# 3)", "2"},       {"$eof(#)", "1"},
      {"$isfilevalid(#)", "1"},    {"$ferror(#)", "0"},        {"$frewind(#)", "0"},
      {"$fskip(# 0)", "0"},        {"$fskip(#)", "1"},
  };
  for (const Step &step : steps) EXPECT_EQ(call(step.call, r), step.expected) << step.call;
  EXPECT_EQ(echo("$isfilevalid(9999)"), "0");
  EXPECT_EQ(echo("$read(9999)"), "");
  EXPECT_EQ(echo("$eof(9999)"), "-1");
  EXPECT_EQ(echo("$fskip(9999)"), "-1");
  EXPECT_EQ(echo("$read()"), "");
}

// A line that is not UTF-8 is read as the scripts' encoding (CP437) has it.
TEST_F(FileFunctions, LinesInTheScriptsEncoding) {
  init_recodings();
  write_file("cp437.txt", "\x82t\xe9 \x9b\n\xb0\xe9\n");
  std::string r = echo("$open(cp437.txt r)");
  EXPECT_EQ(call("$read(#)", r), "ét\xce\x98 \xc2\xa2");
  EXPECT_EQ(call("$read(#)", r), "\xe2\x96\x91\xce\x98");
}

TEST_F(FileFunctions, LongLinesFinalLinesAndByteReads) {
  std::string long_line(10000, 'x');
  write_file("long.txt", long_line + "\nlast without newline");
  std::string r = echo("$open(long.txt r)");
  EXPECT_EQ(call("$read(#)", r), long_line);
  EXPECT_EQ(call("$read(#)", r), "last without newline");
  EXPECT_EQ(call("$read(# -5)", r), "");  // a negative count reads nothing
  // A huge count reads what is left: the buffer follows the file, not the count.
  std::string big(150000, 'y');  // more than one piece
  write_file("big.txt", big);
  std::string b = echo("$open(big.txt r)");
  EXPECT_EQ(call("$read(# 2147483647)", b), big);
  EXPECT_EQ(run("ECHO [$read(" + b + " 2147483647)]"), std::vector<std::string>{"[]"});

  // Bytes travel CTCP-quoted: a NUL read back and written out again.
  write_file("bin", std::string("a\0b", 3));
  std::string in = echo("$open(bin R)");
  std::string out = echo("$open(out.bin w+)");
  EXPECT_EQ(echo("$writeb(" + out + " $read(" + in + " 3))"), "3");
  EXPECT_EQ(file_text("out.bin"), std::string("a\0b", 3));
}

TEST_F(FileFunctions, AppendTruncateAndExecutableFiles) {
  write_file("log", "old\n");
  call("$write(# new)", echo("$open(log W)"));
  EXPECT_EQ(file_text("log"), "old\nnew\n");
  call("$write(# only)", echo("$open(log w+)"));
  EXPECT_EQ(file_text("log"), "only\n");
  EXPECT_EQ(echo("$ftruncate(2 log)"), "");
  EXPECT_EQ(file_text("log"), "on");
  EXPECT_EQ(echo("$ftruncate(2 no/such/file)"), "No such file or directory");

  write_file("run.sh", "echo hi\n");
  chmod((dir_ + "/run.sh").c_str(), 0755);
  std::vector<std::string> lines = run("ECHO $open(run.sh R)");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "-1");
  EXPECT_NE(lines.front().find("/run.sh -- executable file"), std::string::npos) << lines.front();
  EXPECT_NE(echo("$open(run.sh r+)"), "-1");  // only reading looks at the permissions
}

TEST_F(FileFunctions, WriteTargets) {
  std::string w = echo("$open(t W)");
  EXPECT_EQ(echo("$write(L3 text)"), "-1");
  EXPECT_EQ(echo("$write(X3 text)"), "");
  EXPECT_EQ(echo("$write(W99 text)"), "-1");
  EXPECT_EQ(echo("$writeb(L1 text)"), "-1");
  // A target word far longer than any buffer is still only a number that names no handle.
  EXPECT_EQ(echo("$write(" + std::string(3000, '7') + " text)"), "-1");
  // The message router writes "@N" targets to the handle.
  run("MSG @" + w + " routed text");
  EXPECT_EQ(file_text("t"), "routed text\n");

  // W-1 is the session log.
  EXPECT_EQ(echo("$write(W-1 logged)"), "-1");  // no session log open
  irclog_fp = fopen((dir_ + "/session.log").c_str(), "w");
  ASSERT_NE(irclog_fp, nullptr);
  EXPECT_EQ(echo("$write(W-1 logged)"), "7");
  fclose(irclog_fp);
  irclog_fp = nullptr;
  EXPECT_EQ(file_text("session.log").substr(0, 7), "logged\n");  // then what ECHO showed
}

TEST_F(FileFunctions, ExecOpensThreeConsecutiveHandles) {
  std::istringstream refnums(echo("$exec(cat)"));
  int in = 0, out = 0, err = 0;
  ASSERT_TRUE(refnums >> in >> out >> err);
  EXPECT_EQ(out, in + 1);
  EXPECT_EQ(err, in + 2);
  EXPECT_EQ(call("$write(# through cat)", std::to_string(in)), "12");
  EXPECT_EQ(call("$close(#)", std::to_string(in)), "0");
  EXPECT_EQ(call("$read(#)", std::to_string(out)), "through cat");
  EXPECT_EQ(echo("$exec()"), "");

  // A child that does not read: what its pipe cannot take fails at once.
  std::istringstream sleeper(echo("$exec(sleep 5)"));
  ASSERT_TRUE(sleeper >> in);
  std::string written;
  for (int i = 0; i < 100 && written != "-1"; i++)
    written = call("$write(# " + std::string(10000, 'w') + ")", std::to_string(in));
  EXPECT_EQ(written, "-1");
}

TEST_F(FileFunctions, Databases) {
  EXPECT_EQ(echo("$dbmctl(OPEN 0 db)"), "0");
  struct stat sb;
  EXPECT_EQ(stat((dir_ + "/db.pag").c_str(), &sb), 0);
  EXPECT_EQ(echo("$dbmctl(ADD 0 key one)"), "0");
  EXPECT_EQ(echo("$dbmctl(ADD 0 key two)"), "17");  // EEXIST: the old value stays
  EXPECT_EQ(echo("$dbmctl(READ 0 key)"), "one");
  EXPECT_EQ(echo("$dbmctl(ch 0 key two)"), "0");
  EXPECT_EQ(echo("$dbmctl(READ 0 key)"), "two");
  EXPECT_EQ(echo("$dbmctl(READ 0 absent)"), "");
  EXPECT_EQ(echo("$dbmctl(d 0 absent)"), "2");  // ENOENT
  EXPECT_EQ(echo("$dbmctl(DELETE 0 key)"), "0");
  EXPECT_EQ(echo("$dbmctl(ADD 0 123456789 " + std::string(1000, 'v') + ")"), "22");  // too long
  EXPECT_EQ(echo("$dbmctl(ADD 7 key v)"), "-1");
  EXPECT_EQ(echo("$dbmctl(OP 0 db)"), "");

  // Enough pairs to split pages many times, read back after reopening read-only.
  for (int i = 0; i < 300; i++)
    run("@ dbmctl(CHANGE 0 k" + std::to_string(i) + " value-" + std::to_string(i) + "-" +
        std::string(40, 'p') + ")");
  EXPECT_EQ(echo("$dbmctl(cl 0)"), "0");
  EXPECT_EQ(echo("$dbmctl(OPEN_READ 0 db)"), "1");
  int found = 0;
  for (int i = 0; i < 300; i += 37)
    found += echo("$dbmctl(READ 1 k" + std::to_string(i) + ")") ==
             "value-" + std::to_string(i) + "-" + std::string(40, 'p');
  EXPECT_EQ(found, 9);
  std::istringstream keys(echo("$dbmctl(al 1)"));
  int count = 0;
  for (std::string key; keys >> key;) count++;
  EXPECT_EQ(count, 300);
  std::string first = echo("$dbmctl(NEXT_KEY 1 1)");
  EXPECT_EQ(first.substr(0, 1), "k");
  EXPECT_NE(echo("$dbmctl(NEXT_KEY 1 0)"), first);
  EXPECT_EQ(echo("$dbmctl(ADD 1 new v)"), "1");  // EPERM: read-only
  EXPECT_EQ(echo("$dbmctl(ERROR 1)"), "0");

  EXPECT_EQ(echo("$dbmctl(OPEN_READ 0 no/such/db)"),
            "open_dbm(no/such/db) failed: No such file or directory\n-1");
  EXPECT_EQ(echo("$dbmctl(ERROR -1)"), "2");
}

// A damaged database gives the script an empty result and EIO from ERROR, never a bad datum.
TEST_F(FileFunctions, DamagedDatabasesReportAnError) {
  EXPECT_EQ(echo("$dbmctl(OPEN 0 db)"), "0");
  EXPECT_EQ(echo("$dbmctl(ADD 0 one 1)"), "0");
  EXPECT_EQ(echo("$dbmctl(ADD 0 two 2)"), "0");
  EXPECT_EQ(echo("$dbmctl(CLOSE 0)"), "0");
  // Every page starts with the shorts 4, 1024, 1024, 1024, 1024: two pairs with empty keys.
  std::string page(1024, '\0');
  page.replace(0, 10, std::string("\4\0\0\4\0\4\0\4\0\4", 10));
  std::string pag = file_text("db.pag");
  for (size_t at = 0; at < pag.size(); at += 1024) pag.replace(at, 1024, page);
  write_file("db.pag", pag);
  EXPECT_EQ(echo("$dbmctl(OPEN 0 db)"), "1");
  EXPECT_EQ(echo("$dbmctl(NEXT_KEY 1 1)"), "");
  EXPECT_EQ(echo("$dbmctl(ERROR 1)"), "5");
  EXPECT_EQ(echo("$dbmctl(ALL_KEYS 1)"), "");
  EXPECT_EQ(echo("$dbmctl(CLOSE 1)"), "0");

  // A .pag cut short: the walk ends with EIO instead of a clean end.
  write_file("db.pag", "");
  EXPECT_EQ(echo("$dbmctl(OPEN 0 db)"), "2");
  for (int i = 0; i < 400; i++)
    run("@ dbmctl(ADD 2 k" + std::to_string(i) + " " + std::string(40, 'v') + ")");
  EXPECT_EQ(echo("$dbmctl(CLOSE 2)"), "0");
  ASSERT_EQ(truncate((dir_ + "/db.pag").c_str(), 8 * 1024), 0);
  EXPECT_EQ(echo("$dbmctl(OPEN_READ 0 db)"), "3");
  std::istringstream keys(echo("$dbmctl(ALL_KEYS 3)"));
  int count = 0;
  for (std::string key; keys >> key;) count++;
  EXPECT_GT(count, 0);
  EXPECT_LT(count, 400);
  EXPECT_EQ(echo("$dbmctl(ERROR 3)"), "5");
}

TEST_F(FileFunctions, FileSystemByName) {
  write_file("plain", "12345");
  chmod((dir_ + "/plain").c_str(), 0644);
  std::istringstream stat_words(echo("$stat(plain)"));
  std::vector<std::string> fields;
  for (std::string w; stat_words >> w;) fields.push_back(w);
  ASSERT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields[2], "100644");
  EXPECT_EQ(fields[7], "5");
  EXPECT_EQ(echo("$stat(gone)"), "");
  EXPECT_EQ(echo("$stat(no/such/dir/x)"), "-1");
  EXPECT_EQ(echo("$stat()"), "-1");
  EXPECT_EQ(echo("$fexist(plain)"), "1");
  EXPECT_EQ(echo("$fexist(gone)"), "-1");
  EXPECT_EQ(echo("$fsize(plain)"), "5");
  EXPECT_EQ(echo("$realpath(plain)"), dir_ + "/plain");

  EXPECT_EQ(echo("$mkdir(d1 \"d 2\")"), "0");
  EXPECT_EQ(echo("$mkdir(d1)"), "1");
  EXPECT_EQ(echo("$rename(plain d1/moved)"), "0");
  EXPECT_EQ(echo("$rename(plain)"), "");
  write_file("b", "");
  EXPECT_EQ(echo("$unlink(d1/moved b missing)"), "1");
  EXPECT_EQ(echo("$unlink()"), "0");
  EXPECT_EQ(echo("$rmdir(d1 \"d 2\")"), "0");

  write_file("m", "");
  EXPECT_EQ(call("$chmod(# 600)", echo("$open(m W)")), "0");
  EXPECT_EQ(echo("$chmod(9999 600)"), "");
  EXPECT_EQ(echo("$chmod(m 640)"), "0");
  struct stat sb;
  ASSERT_EQ(stat((dir_ + "/m").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0640u);

  mode_t before = umask(022);
  EXPECT_EQ(echo("$umask(077)"), "18");
  EXPECT_EQ(echo("$umask(022)"), "63");
  umask(before);

  // Paths are never cut at an old length limit.
  std::string deep = "d";
  while (deep.size() < 300) deep += "/d";
  EXPECT_EQ(system(("mkdir -p " + deep).c_str()), 0);
  write_file(deep + "/f", "x");
  EXPECT_EQ(echo("$fsize(" + deep + "/f)"), "1");
  EXPECT_EQ(echo("$which(f " + dir_ + "/" + deep + ")"), dir_ + "/" + deep + "/f");
  EXPECT_EQ(echo("$which(nothing " + dir_ + ")"), "");
}

TEST_F(FileFunctions, LinksAreRemovedAndRenamedThemselves) {
  struct Case {
    const char *call, *result;
    std::vector<std::string> links, files, gone;  // what is a link, a plain file or directory, gone
  } cases[] = {
      {"$unlink(link)", "0", {}, {"important.txt"}, {"link"}},
      {"$unlink(dir/../link)", "0", {}, {"important.txt"}, {"link"}},
      {"$rename(link moved)", "0", {"moved"}, {"important.txt"}, {"link"}},
      {"$rename(other.txt link)", "0", {}, {"important.txt", "link"}, {"other.txt"}},
      {"$rmdir(dirlink)", "1", {"dirlink"}, {"dir"}, {}},
      {"$rmdir(dirlink/)", "1", {"dirlink"}, {"dir"}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(system("rm -rf ./*"), 0);
    write_file("important.txt", "keep me");
    write_file("other.txt", "other");
    ASSERT_EQ(mkdir("dir", 0700), 0);
    ASSERT_EQ(symlink("important.txt", "link"), 0);
    ASSERT_EQ(symlink("dir", "dirlink"), 0);
    EXPECT_EQ(echo(c.call), c.result);
    struct stat sb;
    for (const std::string &name : c.links)
      EXPECT_TRUE(lstat(name.c_str(), &sb) == 0 && S_ISLNK(sb.st_mode)) << name;
    for (const std::string &name : c.files)
      EXPECT_TRUE(lstat(name.c_str(), &sb) == 0 && !S_ISLNK(sb.st_mode)) << name;
    for (const std::string &name : c.gone) EXPECT_NE(lstat(name.c_str(), &sb), 0) << name;
    EXPECT_EQ(file_text("important.txt"), "keep me");
  }
}

TEST_F(FileFunctions, SpecialFilesNeverHoldTheCaller) {
  // A FIFO without a writer opens at once and reads as its end; one without a reader is refused.
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  std::string r = echo("$open(fifo R)");
  ASSERT_NE(r, "-1");
  EXPECT_EQ(call("$read(#)", r), "");
  EXPECT_EQ(call("$eof(#)", r), "1");
  int fd = fileno(file_stream(std::stoi(r)));
  EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);  // not inherited by programs the client starts
  EXPECT_EQ(call("$close(#)", r), "0");
  std::vector<std::string> lines = run("ECHO $open(fifo W)");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "-1");
  // An endless stream without newlines gives a line no longer than a function result.
  std::string zero = echo("$open(/dev/zero R)");
  EXPECT_EQ(call("$read(#)", zero), "");
  // So does a read of bytes: each NUL comes quoted in two characters.
  EXPECT_EQ(call("$strlen($read(# 99999999))", zero), std::to_string(2 * kMaxFunctionResultBytes));
}

// A FIFO's writer that is part way through a line: the read gives nothing yet, and the next one
// after the line is whole gives all of it.
TEST_F(FileFunctions, APartOfALineWaitsForTheRestOfIt) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  std::string r = echo("$open(fifo R)");
  ASSERT_NE(r, "-1");
  int writer = open("fifo", O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "abc", 3), 3);
  EXPECT_EQ(call("$read(#)", r), "");
  EXPECT_EQ(call("$eof(#)", r), "0");
  ASSERT_EQ(write(writer, "def\ngh", 6), 6);
  EXPECT_EQ(call("$read(#)", r), "abcdef");
  EXPECT_EQ(call("$read(#)", r), "");
  close(writer);
  EXPECT_EQ(call("$read(#)", r), "gh");  // the last line needs no newline
  EXPECT_EQ(call("$eof(#)", r), "1");
  EXPECT_EQ(call("$close(#)", r), "0");
}

TEST_F(FileFunctions, ALineThatIsNotUtf8IsReadInTheScriptsEncoding) {
  init_recodings();
  write_file("cp437.txt", "caf\x82\nplain\n");
  std::string r = echo("$open(cp437.txt R)");
  EXPECT_EQ(call("$read(#)", r), "caf\u00e9");
  EXPECT_EQ(call("$read(#)", r), "plain");
}

TEST_F(FileFunctions, Globbing) {
  write_file("one.txt", "");
  write_file("Two.TXT", "");
  write_file("with blank.txt", "");
  write_file(".hidden.txt", "");
  mkdir((dir_ + "/sub").c_str(), 0755);
  write_file("sub/x.c", "");

  EXPECT_EQ(echo("$glob(*.txt)"), "one.txt \"with blank.txt\"");
  EXPECT_EQ(echo("$globi(*.TXT)"), "Two.TXT one.txt \"with blank.txt\"");
  EXPECT_EQ(echo("$globi(ONE.TXT SUB/X.C)"), "one.txt sub/x.c");  // names without wildcards too
  EXPECT_EQ(echo("$globi(" + dir_ + "/SUB/*.C)"), dir_ + "/sub/x.c");
  EXPECT_EQ(echo("$glob(s*)"), "sub/");
  EXPECT_EQ(echo("$glob(*/*.c {one,Two}.*)"), "sub/x.c one.txt Two.TXT");
  EXPECT_EQ(echo("$glob(" + dir_ + "/o*)"), dir_ + "/one.txt");
  EXPECT_EQ(echo("$glob(*.none)"), "-3");
  EXPECT_EQ(echo("$glob(one.txt *.none)"), "-3");
}

TEST_F(FileFunctions, NetworkConversions) {
  struct Case {
    const char *call, *expected;
  } cases[] = {
      {"$iptolong(1.2.3.4)", "16909060"},
      {"$iptolong(localhost)", ""},
      {"$longtoip(16909060)", "1.2.3.4"},
      {"$iptolong(255.255.255.255)", "4294967295"},  // the broadcast address is an address
      {"$longtoip(4294967295)", "255.255.255.255"},
      {"$nametoip(localhost)", "127.0.0.1"},
      {"$nametoip(no-such-host.invalid)", ""},
      {"$ssl()", "1"},
  };
  // A failure is reported by the address functions; the result is "".
  for (const Case &c : cases) {
    std::vector<std::string> lines = run(std::string("ECHO ") + c.call);
    ASSERT_FALSE(lines.empty()) << c.call;
    EXPECT_EQ(lines.back(), c.expected) << c.call;
  }
}

}  // namespace
