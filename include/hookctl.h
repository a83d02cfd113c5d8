// hookctl.h: $hookctl(), through which scripts inspect and change the ON machinery directly: add
// and remove hooks without ON, read and set the fields of a hook, of an event's list and of a
// noise level, query the hook array and the noise levels, and steer the runs in progress (replace
// their argument text, attach information, set the default-action result, stop the chain).
//
// The records are hook.cc's (hook_records.h); raising events and ON are hook.h's.
//
// Engine thread only.
#ifndef ZELK_HOOKCTL_H
#define ZELK_HOOKCTL_H

// Built-in function handler: one operation word and its arguments (input belongs to the
// dispatcher and may be cut in place). The result is a new string: "" for an unknown operation or
// a missing argument, otherwise as the operation says ("1"/"0", a number, -1, a list).
char *hookctl(char *input);

#endif
