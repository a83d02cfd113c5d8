// ALIAS, ASSIGN, STUB, DUMP, UNLOAD, the listings and the saved copies, run as script statements
// and checked by what the user sees.
#include "alias.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "hook.h"
#include "load.h"
#include "script_test.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

namespace {

// Feeds script statements to the client and compares every line shown with the expected list. What
// one run defines stays defined for the next, so a test sets up names quietly, asks about them in
// a later run, and the table test clears them between rows. The saved-copy tests depend on the
// order push, redefine, pop; the package and stub tests write a script into a temporary directory
// and point the load path at it.
class AliasTest : public ScriptTest {
 protected:
  // Drops the lines that run returns, so set-up statements add nothing to compare. A set-up that
  // fails shows only through a later expectation.
  static void quietly(const std::string &statements) { run(statements); }
};

struct ScriptCase {
  const char *what;
  // Whole statements separated by semicolons in kCases, but only the arguments of ALIAS in
  // UnbalancedDefinitions, where the command is called directly.
  const char *statements;
  // The complete output in order: an extra line fails the case just as a missing one does.
  std::vector<std::string> expected;
};

// A leading ^ silences the command's own report, which is why "^alias" rows expect no "added"
// line. Names are typed in lower case and reported in upper case. Listings take the name as a
// prefix: "assign atl" shows ATL1 and ATL2 but not ATX.
const ScriptCase kCases[] = {
    {"an alias with a parameter list runs with its parameters bound",
     "^alias at.greet (who, rest) {echo hi $who / $rest};at.greet bob the builder",
     {"hi bob / the builder"}},
    {"junk after the closing brace is reported and dropped",
     "alias atj {echo a} more;atj",
     {"Junk [more] after closing brace in ALIAS ATJ", "Alias\tATJ added [echo a]", "a"}},
    {"a parameter list without a body still defines the alias",
     "alias atm (a, b)",
     {"Missing alias body in ALIAS ATM", "Alias\tATM (a words 1, b words 1) added []"}},
    {"removing an alias, and one that does not exist",
     "^alias atr echo x;alias -atr;alias -atr",
     {"Alias ATR removed", "No such alias: ATR"}},
    {"a lone dash asks for a name",
     "alias -;assign -",
     {"You must specify an alias to be removed.", "You must specify an alias to be removed."}},
    {"caches are refused", "alias /sfoo bar", {"Sorry, this ZELK does not have caches"}},
    {"ASSIGN sets, reads and removes a global",
     "assign atv one two;echo [$atv];assign -atv;echo [$atv]",
     {"Assign ATV added [one two]", "[one two]", "Assign ATV removed", "[]"}},
    {"ASSIGN with a name and no value lists instead of removing",
     "^assign atl1 a;^assign atl2 b;^assign atx c;assign atl",
     {"Assigns:", "[*]\tATL1\ta", "[*]\tATL2\tb"}},
    {"@ assignments, increments and arrays of variables",
     "@ atn = 5;@ atn++;@ atn += 10;@ at.arr[1] = 9;@ at.arr[2] = 8;echo $atn $at.arr[1]$at.arr.2",
     {"16 98"}},
    {"structures are listed once per group",
     "^assign ats.a 1;^assign ats.b 2;^assign atsolo 3;assign ats",
     {"Assigns:", "[*]\tATS\t<Structure>", "[*]\tATSOLO\t3"}},
    {"an alias listing shows parameter lists and stubs",
     "^alias atq.one (x) {echo $x};^alias atq2 echo two;^stub alias atq3 nofile.zs;alias atq",
     {"Aliases:", "[*]\tATQ\t<Structure>", "[*]\tATQ2\techo two",
      "[*]\tATQ3 STUBBED TO nofile.zs"}},
    {"STUB reports its mistakes with the usage line",
     "stub;stub x a f;stub alias;stub assign name",
     {"Missing stub type", "Usage: STUB (alias|assign) <name> <file> [<file> ...]",
      "[X] is an Unrecognized stub type", "Usage: STUB (alias|assign) <name> <file> [<file> ...]",
      "Missing alias name", "Usage: STUB (alias|assign) <name> <file> [<file> ...]",
      "Missing file name", "Usage: STUB (alias|assign) <name> <file> [<file> ...]"}},
    {"STUB A is an alias stub and STUB AS a variable stub, for each name of a list",
     "stub a atx1,atx2 f.zs;stub as atx3 f.zs g.zs",
     {"Alias ATX1 stubbed to file f.zs", "Alias ATX2 stubbed to file f.zs",
      "Assign ATX3 stubbed to file f.zs g.zs"}},
    {"DUMP V clears variables only; an unknown word is reported",
     "^assign atd 1;^alias atd echo alias atd;dump v x;echo [$atd];atd",
     {"Dumping your global variables", "Dump what? ('X' is unrecognized)", "[]", "alias atd"}},
    {"DUMP with no words clears everything",
     "^assign atd 1;^alias atd echo x;dump;echo [$atd];alias atd",
     {"Dumping your global variables", "Dumping your global aliases", "Dumping your ONs", "[]",
      "Aliases:"}},
    {"UNLOAD without a package", "unload", {"You must supply a filename for /UNLOAD."}},
    {"UNLOAD of a package that made nothing prints every step",
     "unload nothing.here",
     {"Removing aliases from nothing.here ...", "Removing assigns from nothing.here ...",
      "Removing hooks from nothing.here ...", "Removing keybinds from nothing.here ...",
      "Removing timers from nothing.here ...", "Done."}},
};

TEST_F(AliasTest, ScriptCases) {
  for (const ScriptCase &c : kCases) {
    EXPECT_EQ(run(c.statements), c.expected) << c.what;
    // Rows leave names behind, such as the alias ATD that survives "dump v x". Clearing them keeps
    // a later row's listing from showing them.
    quietly("DUMP");
  }
}

// Unbalanced text never reaches ALIAS from a statement (the splitter refuses it first), only from
// code that calls the command itself.
TEST_F(AliasTest, UnbalancedDefinitions) {
  // The two mistakes recover differently. The brace row loses its opening brace and keeps "echo
  // b"; the parenthesis row keeps everything from "(a" onwards as the body, so no parameter is
  // bound.
  const ScriptCase cases[] = {
      {"an unmatched brace takes the rest as the body",
       "atb {echo b",
       {"Unmatched brace in ALIAS ATB", "Alias\tATB added [echo b]"}},
      {"an unmatched parenthesis leaves no parameter list",
       "atp (a {echo c}",
       {"Unmatched lparen in ALIAS ATP", "Alias\tATP added [(a {echo c}]"}},
  };
  for (const ScriptCase &c : cases) {
    // The command is given a writable buffer, so it gets a copy instead of the table's constant
    // text.
    std::string args = c.statements;
    EXPECT_EQ(split_lines(stdout_of([&] { aliascmd("ALIAS", args.data(), ""); })), c.expected)
        << c.what;
  }
}

// ---- Saved copies -------------------------------------------------------------------------------

TEST_F(AliasTest, StackRestoresTheOldBodyAndParameterList) {
  // The push stands between the two definitions, so the saved copy has the one parameter a while
  // the live alias has a and b.
  quietly("^alias atk (a) {echo one $a};stack push alias atk;^alias atk (a, b) {echo two $b}");
  // The live alias binds x to a and y to b, and its body prints only b.
  EXPECT_EQ(run("atk x y"), (std::vector<std::string>{"two y"}));
  // Listing shows the saved body, not the live one, and leaves the copy in place for the pop
  // below.
  EXPECT_EQ(run("stack list alias atk"), (std::vector<std::string>{"\tATK\techo one $a"}));
  quietly("stack pop alias atk");
  // The last parameter takes all the remaining words, so with a alone $a is "x y". Had the pop
  // restored the body but not the parameter list, a would be just x.
  EXPECT_EQ(run("atk x y;alias atk"),
            (std::vector<std::string>{"one x y", "Aliases:", "[*]\tATK (a words 1)\techo one $a"}));
}

TEST_F(AliasTest, PoppingAnEmptyCopyRemovesWhatWasDefinedSince) {
  // Neither name exists yet, so the push records that absence, which the listing shows as a
  // placeholder.
  EXPECT_EQ(run("stack push alias atnew;stack push assign atnew;stack list alias atnew"),
            (std::vector<std::string>{"\tATNEW\t<Placeholder>"}));
  quietly("^alias atnew echo x;^assign atnew 1");
  quietly("stack pop alias atnew;stack pop assign atnew");
  // The alias and the variable share one symbol. It is gone only because both pops removed their
  // half.
  EXPECT_EQ(lookup_symbol("ATNEW"), nullptr);
  // Each pop used up its copy, so nothing is left to pop or list for this name, and both calls
  // answer -1.
  EXPECT_EQ(stack_pop_cmd_alias("ATNEW"), -1);
  EXPECT_EQ(stack_list_var_alias("ATNEW"), -1);
}

TEST_F(AliasTest, PopsTakeOnlyTheirOwnKind) {
  // The alias copy is pushed last and is itself empty, since ATKIND is only a variable. A pop that
  // ignored the kind would take the wrong copy.
  quietly("^assign atkind v1;stack push assign atkind;stack push alias atkind;^assign atkind v2");
  quietly("stack pop alias atkind");
  // Popping the alias copy must leave the variable at v2; restoring v1 is left to the assign pop.
  EXPECT_EQ(run("echo $atkind"), (std::vector<std::string>{"v2"}));
  quietly("stack pop assign atkind");
  EXPECT_EQ(run("echo $atkind"), (std::vector<std::string>{"v1"}));
}

TEST_F(AliasTest, StackRoundTripsASetVariable) {
  set_var_value(HOLD_SLIDER_VAR, "42", 0);
  quietly("stack push set hold_slider");
  set_var_value(HOLD_SLIDER_VAR, "7", 0);
  // The listing gives the saved 42 although the live value is already 7.
  EXPECT_EQ(run("stack list set hold_slider"), (std::vector<std::string>{"\tHOLD_SLIDER\t42"}));
  quietly("stack pop set hold_slider");
  EXPECT_EQ(get_int_var(HOLD_SLIDER_VAR), 42);
  // The earlier pop took the only copy, so a second one finds nothing.
  EXPECT_EQ(stack_pop_builtin_var_alias("HOLD_SLIDER"), -1);
}

// ---- Packages -----------------------------------------------------------------------------------

TEST_F(AliasTest, UnloadRemovesExactlyWhatItsPackageMade) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  fs::path dir = fs::temp_directory_path() / ("alias_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The stream is a temporary, closed and flushed at the end of this statement, so the load below
  // reads a complete file. The package line comes first because it marks the definitions after it
  // as belonging to atpkg.
  std::ofstream(dir / "pkg.zs") << "package atpkg\n"
                                   "^alias atpa echo from the package\n"
                                   "^assign atpv 1\n"
                                   "on ^msg \"atpkg*\" echo hook\n";
  // Made outside the package, these list under [*] and have to survive the unload.
  quietly("^alias atown echo mine;^assign atownv 2");
  set_var_value(LOAD_PATH_VAR, dir.c_str(), 0);
  quietly("load pkg.zs");
  EXPECT_EQ(run("alias atp;assign atp"),
            (std::vector<std::string>{"Aliases:", "[atpkg]\tATPA\techo from the package",
                                      "Assigns:", "[atpkg]\tATPV\t1"}));
  quietly("unload atpkg");
  // The prefix "at" covers both the package's names and the two defined here, so a leftover ATPA
  // or ATPV would appear in the lists.
  EXPECT_EQ(run("alias at;assign at;on msg"),
            (std::vector<std::string>{"Aliases:", "[*]\tATOWN\techo mine",
                                      "Assigns:", "[*]\tATOWNV\t2", "The MSG list is empty."}))
      << "only the package's aliases, variables and hooks go";
  fs::remove_all(dir);
}

TEST_F(AliasTest, AStubLoadsItsFileOnFirstUse) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("alias_stub_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The file defines the very names that are stubbed below, so loading it replaces the stubs with
  // real definitions.
  std::ofstream(dir / "stubbed.zs") << "^alias atstub echo loaded: $*\n^assign atsv value\n";
  set_var_value(LOAD_PATH_VAR, dir.c_str(), 0);
  quietly("^stub alias atstub stubbed.zs;^stub assign atsv stubbed.zs");
  // Using atstub loads the file and then runs the new alias with the original argument, "now". The
  // same load assigns atsv, which the second statement prints.
  EXPECT_EQ(run("atstub now;echo $atsv"), (std::vector<std::string>{"loaded: now", "value"}));
  fs::remove_all(dir);
}

}  // namespace
