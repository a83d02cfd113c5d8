// load.h: running script files. LOAD finds each file along the SET variable LOAD_PATH, reads it
// whole (decompressing it when need be), recodes it to UTF-8 when it is not, and hands the text to
// a loader: "std" splits it into statements by braces, semicolons and line ends, "pf" runs it as
// one block, and "which" (the WHICH command) only reports where the file is. Loads nest up to ten
// levels; the load stack tells the rest of the client which file, line and package are being
// loaded, for error messages and for the package that new aliases, hooks and timers record.
//
// Running the statements is the statement runner's (statement.h); finding and opening files is
// files.h's. Engine thread only.
#ifndef ZELK_LOAD_H
#define ZELK_LOAD_H

#include <cstdint>

struct load_info;

// A loader: runs (or reports) the file_contents_size bytes of text read from filename, with
// subargs (may be null) as the script arguments; loadinfo is the level of the load stack in use.
using loader_func = void (*)(const char *file_contents, int64_t file_contents_size,
                             const char *filename, const char *subargs, load_info *loadinfo);

// ---- Commands -----------------------------------------------------------------------------------

// LOAD and WHICH [-pf|-std] [-encoding name] [-args] file ... [args]: the command word chooses the
// default loader (a word beginning with W: "which", else "std"). Files that cannot be found are
// reported and skipped. Requires: args writable or null; subargs may be null.
void load(const char *command, char *args, const char *subargs);

// PACKAGE name: while a file loads, its package becomes the rest of args; otherwise nothing.
void packagecmd(const char *command, char *args, const char *subargs);
// SUBPACKAGE name: while a file loads, its package becomes the enclosing load's package, "::" and
// name (the name alone at the outermost level); otherwise nothing.
void subpackagecmd(const char *command, char *args, const char *subargs);

// ---- The loaders --------------------------------------------------------------------------------

void loader_std(const char *file_contents, int64_t file_contents_size, const char *filename,
                const char *subargs, load_info *loadinfo);
void loader_pf(const char *file_contents, int64_t file_contents_size, const char *filename,
               const char *subargs, load_info *loadinfo);
void loader_which(const char *file_contents, int64_t file_contents_size, const char *filename,
                  const char *subargs, load_info *loadinfo);

// ---- The load stack (borrowed strings, valid until the load level ends) -------------------------

// The innermost load's file name; "" when nothing is loading or it has none.
const char *current_filename();
// Its loader name ("std", "pf", "which"); "" when nothing is loading.
const char *current_loader();
// The line it is reading, from 1; -1 when nothing is loading.
int current_line();
// Its package; "" when none is set; null when nothing is loading.
const char *current_package();

// Yells where the load stands: the innermost level, and unless onelevel the enclosing ones from
// the inside out. Nothing when nothing is loading.
void dump_load_stack(int onelevel);

// ---- Seams --------------------------------------------------------------------------------------

// What the loaders run that tests stand in for: one statement (no $*: not expanded) and the body
// of a pseudo-alias "LOAD" with the script arguments as $*.
struct LoadOutside {
  void (*run_statement)(const char *statement);
  void (*run_block)(const char *block, const char *args);
};
extern LoadOutside load_outside;

#endif
