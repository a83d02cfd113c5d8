// sysfuncs.h: the built-in functions that report facts about the running client and its host
// (build texts, system names, process and user ids, environment, terminal), send signals to
// processes, reach the child-process records ($execctl()) and tell scripts what is being loaded,
// run and printed. The child processes themselves are exec.h's, the hook serials hook.h's.
//
// Handlers follow the function convention of functions.h: the input belongs to the caller (cut up
// in place), the result is a new string, "" rather than null. Engine thread only.
#ifndef ZELK_SYSFUNCS_H
#define ZELK_SYSFUNCS_H

char *function_info(char *input);         // $info(C|I|M|O|S|R|V|W|Z[:key]): a build fact
char *function_uname(char *input);        // $uname(format): %s %n %r %v %m %a %% of uname()
char *function_getenv(char *input);       // $getenv(name)
char *function_pid(char *input);          // $pid()
char *function_ppid(char *input);         // $ppid()
char *function_getuid(char *input);       // $getuid(): the real user id
char *function_getgid(char *input);       // $getgid(): the real group id
char *function_getpgrp(char *input);      // $getpgrp()
char *function_getlogin(char *input);     // $getlogin()
char *function_ttyname(char *input);      // $ttyname(): standard input's terminal
char *function_killpid(char *input);      // $killpid(signal pid...): how many were signalled
char *function_execctl(char *input);      // $execctl(...): see exec.h
char *function_startupfile(char *input);  // $startupfile()
char *function_irclib(char *input);       // $irclib()
char *function_curcmd(char *input);       // $curcmd()
char *function_loadinfo(char *input);     // $loadinfo(): "line file loader package"
char *function_outputinfo(char *input);   // $outputinfo(): "level sender" of the output context
char *function_getserial(char *input);    // $getserial(HOOK +|- start): a free hook serial
char *function_pledge(char *input);       // $pledge({json}): restricts nothing
char *function_unveil(char *input);       // $unveil(path perms | {json}): restricts nothing

#endif
