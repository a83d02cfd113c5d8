// stack.h: the STACK command, which saves and restores single definitions on stacks of their own:
// an event's hooks (hook.h), an alias, a variable or a SET variable (alias.h), a key binding
// (keys.h). The stacks themselves are those modules'; this one only reads the verb and the type.
//
// Engine thread only.
#ifndef ZELK_STACK_H
#define ZELK_STACK_H

// STACK (PUSH|POP|LIST) (ON|ALIAS|ASSIGN|SET|BIND) name
void stackcmd(const char *command, char *args, const char *subargs);

#endif
