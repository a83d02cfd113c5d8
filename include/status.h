// status.h: the status bars of the windows. Every window shows one or two status lines below its
// body, built from the templates of SET STATUS_FORMAT (one line) or STATUS_FORMAT1 and
// STATUS_FORMAT2 (a double status bar). A template is compiled once into a printf format with one
// value function per "%" expando; building the line calls them, fills the format, justifies the
// part after a "%>" to the right edge and remembers the result, and drawing writes it to the
// window's status rows with the front end's status mark on. Updates can be held (the WINDOW
// command does) and are replayed when they are permitted again.
//
// What each expando shows is status_expandos.h's; when the lines are rebuilt and redrawn is
// decided by the window update pass (window_update.h), which this module only asks to run.
//
// Engine thread only.
#ifndef ZELK_STATUS_H
#define ZELK_STATUS_H

struct builtin_variable;

inline constexpr int kStatusExpandos = 40;

// A value function: (window refnum, map, key) -> the text the expando inserts; borrowed, never
// null.
using StatusValueFunction = const char *(*)(int window, short map, char key);

// One status line: its template, the printf format built from it with one value function per
// expando, and the finished line last built. The strings are owned (client allocator).
struct status_line {
  char *raw_format;  // the template; null = none
  bool own_format;   // raw_format is the window's own (WINDOW STATUS_FORMAT), not the SET value
  char *format;      // one "%s" per expando used; "" for no template
  StatusValueFunction func[kStatusExpandos];
  short map[kStatusExpandos];
  char key[kStatusExpandos];
  int count;     // expandos used
  char *result;  // normalised text last built; null before the first build
};

// The status bars of one window (inside its WindowStru), and the global default.
struct status_stuff {
  status_line line[3];  // 0: a single status bar; 1 and 2: the lines of a double one
  short double_status;
  short number;  // lines shown: 0, 1 or 2
  char *special;
  char *prefix_when_current;
  char *prefix_when_not_current;
};

// One row of the expando table: "%" key (map 0) or "%{map}" key, its value function, and where
// its converted sub-format goes (with the SET variable holding it), both null when it has none.
struct status_formats {
  short map;
  char key;
  StatusValueFunction callback_function;
  char **format_var;
  const int *format_set;
};

// The global default record, compiled with every window's.
extern status_stuff main_status;
// 0 while updates are held; refused builds and draws meanwhile are counted.
extern int status_updates_permitted;
extern int defered_status_updates;

// Compiles STATUS_FORMAT into line 0 and STATUS_FORMAT1 and STATUS_FORMAT2 into lines 1 and 2 of
// the record (window is a refnum for the debug log; -1 for the global record).
void compile_status(int window, status_stuff *status);
// Builds the window's shown status lines; the number of lines whose text changed (each raising
// STATUS_UPDATE), or -1 when the window or record is missing or updates are held.
int make_status(int window, status_stuff *status);
// Draws the window's status lines as last built; 0, or -1 when updates are held or the record is
// missing. A hidden window, dumb mode or the background draws nothing (and still gives 0).
int redraw_status(int window, status_stuff *status);

// Holds (0) or permits (non-zero) status-bar updates; returns the previous setting. Permitting
// them after refusals marks every status bar and runs the window update pass.
int permit_status_update(int flag);

// Recompiles the global record and every window's; also the change callback of the STATUS_
// variables (the cell is not used; null is fine). Marks every status bar for rebuilding.
void build_status(builtin_variable *unused);

// $STATUS_ONEOFF(window template): the template built once as a status line of that window.
// Returns a new string (caller frees): the normalised line, or "" when no window has that
// description or nothing was built.
char *function_status_oneoff(char *input);

#endif
