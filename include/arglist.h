// arglist.h: typed parameter lists of aliases, hooks and lambdas. A declaration such as
// "nick, words words 2, rest default $0, ..." is parsed once into an ArgListT; at each call
// prepare_alias_call cuts the caller's argument text into the declared parameters and makes them
// local variables of the current frame, leaving what is left over as the new $*.
//
// Where parameters live (the runtime stack), how defaults are expanded ($-expansion) and how words
// are cut (the word splitter) belong to other modules; this one only drives them.
//
// Engine thread only.
#ifndef ZELK_ARGLIST_H
#define ZELK_ARGLIST_H

// How a parameter's words are cut from the argument text.
enum ArgType { WORD = 0, UWORD = 1, DWORD = 2, QWORD = 3 };

inline constexpr int kArgListSlots = 32;  // the slot after the last parameter holds a null name

struct ArgListT {
  char *vars[kArgListSlots];      // parameter names as written (owned); null ends the list
  char *defaults[kArgListSlots];  // default text, expanded at call time (owned); null when none
  int words[kArgListSlots];       // how many words the parameter takes
  ArgType types[kArgListSlots];
  int void_flag;  // ended with "void": arguments beyond the parameters are discarded
  int dot_flag;   // ended with "...": arguments beyond the parameters stay in $*
};

// Parses a declaration. Returns a new list (free with destroy_arglist); a declaration with no
// parameters gives a list whose first name is null. Bad modifiers and a 32nd parameter are yelled
// about and skipped. Requires: text writable (it is cut at the commas in place); a null text
// panics.
ArgListT *parse_arglist(char *text);

// Binds the parameters of arglist as locals of the current frame from the words of *args and moves
// *args past what they consumed (to the end of the text when nothing is left over). A null arglist
// does nothing. Requires: *args writable (words are cut in place) or null.
void prepare_alias_call(ArgListT *arglist, char **args);

// A deep copy (free with destroy_arglist); null for null.
ArgListT *clone_arglist(const ArgListT *arglist);

// Frees the list in *arglist and sets *arglist to null; nothing when it is already null.
void destroy_arglist(ArgListT **arglist);

// The declaration written back, e.g. "a words 1, b words 2 default x, ..."; a new string the caller
// frees with new_free, or null when there is nothing to show (no parameters and no flag).
char *print_arglist(const ArgListT *arglist);

// ---- Seams --------------------------------------------------------------------------------------

// What binding reaches outside this module: the expansion of defaults (expand_alias, expand.h).
// Tests put a stand-in here to see which $* a default is expanded against.
struct ArglistOutside {
  char *(*expand)(const char *text, const char *args);
};
extern ArglistOutside arglist_outside;

#endif
