// control.h: the control-flow commands of the script language and the reader of balanced
// "(...)" and "{...}" groups that they, the statement runner and the word scanners share.
//
// Engine thread only.
#ifndef ZELK_CONTROL_H
#define ZELK_CONTROL_H

// Takes the balanced group opened by `type` ('(' or '{') at *args: the closing bracket is
// overwritten with a zero byte, *args moves to the first non-blank character behind it, and the
// inside (blanks around it removed) is returned with the opening bracket put back in front of it,
// as a pointer into the same text. Null, and *args unchanged, when *args is null, does not begin
// with type, or the group does not close. Requires: *args writable.
char *next_expr_with_type(char **args, char type);

#endif
