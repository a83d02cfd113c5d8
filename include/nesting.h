// nesting.h: the bound on the interpreter's nesting. Every level of $-expansion, expression
// evaluation, block and loop body nesting is counted here, together with the runtime stack's frames
// (runtime_stack.h), against the one limit kMaxStackFrames; a level is also refused when the
// calling thread's stack is nearly used up, whatever its size. So no script text, and no text a
// peer sends into one, can overflow the stack: at the limit the text is reported, the running
// script is abandoned (system_exception) and the client runs on.
//
// An interrupting signal (signals.h) that is pending refuses every level too, so that a script
// deep in recursion unwinds to the main loop at once.
//
// Engine thread only (the stack check works on whichever thread runs the interpreter).
#ifndef ZELK_NESTING_H
#define ZELK_NESTING_H

// Room the stack must still have for a level to be entered: more than the deepest stretch of
// calls between two counted levels needs.
inline constexpr long kStackReserve = 1024 * 1024;

// One level of nesting, held for the lifetime of the record. what (borrowed; may be null) names
// the text being nested into, for the report.
struct NestingLevel {
  explicit NestingLevel(const char *what);
  ~NestingLevel();
  NestingLevel(const NestingLevel &) = delete;
  NestingLevel &operator=(const NestingLevel &) = delete;
  // False when the level was refused: the caller does nothing and gives an empty result. After a
  // refusal every level is refused until the outermost one has ended, so that a refused text is
  // reported once and its siblings are not tried one by one.
  bool entered;
};

// Whether `levels` more levels would fit: when they would not, reports what (may be null) and
// refuses, as a NestingLevel does. For a loop that re-expands a text: each pass counts as a level.
bool nesting_room(const char *what, int levels);

// Whether `levels` more levels would be entered now, one inside the other, with room to spare on
// the stack; reports and refuses nothing. For an evaluator that skips levels nobody would see.
bool nesting_fits(int levels);

// Refuses as a level at the limit does: reports what (may be null), abandons the running script
// and refuses every level until the outermost one has ended. For a text that grew without end.
void nesting_abandon(const char *what);

// Calls report("%s", text), text being the format filled in, unless a report of the same format
// was made so since the outermost level began: a malformed text that a recursion meets at every
// level (each time a little longer, perhaps), or a statement at every turn, is reported once. At
// depth 0 every report is made. Requires: format a literal (its address is what is compared).
void report_once(void (*report)(const char *, ...), const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// The number of levels held now.
int nesting_depth();

#endif
