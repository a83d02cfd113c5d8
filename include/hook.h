// hook.h: ON hooks. Every event the client reports has a number: 0-999 for the numeric server
// reply of that number, 1000 plus the row of the hook table for the named events (1000 ACTION up
// to 1106 YELL). Code anywhere raises an event with do_hook; the hooks registered for it with ON
// run, the best-matching one of each serial, and the caller learns whether it should still perform
// its default action. Also the ON, SHOOK and STACK ON commands, the noise levels, the per-event
// implied display formats and the bookkeeping of LOAD and UNLOAD (each hook remembers its package).
//
// Running a hook body is the statement runner's (statement.h), matching the wildcard matcher's,
// parsing argument lists arglist.h's; the HOOKCTL function works on the same records.
//
// Engine thread only. A hook body may raise events and add or remove hooks while its own list
// runs.
#ifndef ZELK_HOOK_H
#define ZELK_HOOK_H

struct ArgListT;

inline constexpr int kFirstNamedHook = 1000;
inline constexpr int kNumberOfLists = 1107;
inline constexpr int kHookNotFound = -1001;  // find_hook's "no such event"

// The named events, one per row of the hook table.
inline constexpr int kHookAction = 1000;
inline constexpr int kHookChannelClaim = 1001;
inline constexpr int kHookChannelLost = 1002;
inline constexpr int kHookChannelNick = 1003;
inline constexpr int kHookChannelSignoff = 1004;
inline constexpr int kHookChannelSync = 1005;
inline constexpr int kHookConnect = 1006;
inline constexpr int kHookCtcp = 1007;
inline constexpr int kHookCtcpReply = 1008;
inline constexpr int kHookCtcpRequest = 1009;
inline constexpr int kHookDccActivity = 1010;
inline constexpr int kHookDccChat = 1011;
inline constexpr int kHookDccConnect = 1012;
inline constexpr int kHookDccList = 1013;
inline constexpr int kHookDccLost = 1014;
inline constexpr int kHookDccOffer = 1015;
inline constexpr int kHookDccRaw = 1016;
inline constexpr int kHookDccRequest = 1017;
inline constexpr int kHookDisconnect = 1018;
inline constexpr int kHookEncryptedNotice = 1019;
inline constexpr int kHookEncryptedPrivmsg = 1020;
inline constexpr int kHookError = 1021;
inline constexpr int kHookExec = 1022;
inline constexpr int kHookExecErrors = 1023;
inline constexpr int kHookExecExit = 1024;
inline constexpr int kHookExecPrompt = 1025;
inline constexpr int kHookExit = 1026;
inline constexpr int kHookFlood = 1027;
inline constexpr int kHookGeneralNotice = 1028;
inline constexpr int kHookGeneralPrivmsg = 1029;
inline constexpr int kHookHelp = 1030;
inline constexpr int kHookHook = 1031;
inline constexpr int kHookIdle = 1032;
inline constexpr int kHookInput = 1033;
inline constexpr int kHookInvite = 1034;
inline constexpr int kHookJoin = 1035;
inline constexpr int kHookKeybinding = 1036;
inline constexpr int kHookKick = 1037;
inline constexpr int kHookKill = 1038;
inline constexpr int kHookList = 1039;
inline constexpr int kHookMail = 1040;
inline constexpr int kHookMode = 1041;
inline constexpr int kHookModeStripped = 1042;
inline constexpr int kHookMsg = 1043;
inline constexpr int kHookMsgGroup = 1044;
inline constexpr int kHookNames = 1045;
inline constexpr int kHookNewNickname = 1046;
inline constexpr int kHookNickname = 1047;
inline constexpr int kHookNote = 1048;
inline constexpr int kHookNotice = 1049;
inline constexpr int kHookNotifySignoff = 1050;
inline constexpr int kHookNotifySignon = 1051;
inline constexpr int kHookNumeric = 1052;
inline constexpr int kHookOddServerStuff = 1053;
inline constexpr int kHookOperwall = 1054;
inline constexpr int kHookOperNotice = 1055;
inline constexpr int kHookPart = 1056;
inline constexpr int kHookPing = 1057;
inline constexpr int kHookPong = 1058;
inline constexpr int kHookPublic = 1059;
inline constexpr int kHookPublicMsg = 1060;
inline constexpr int kHookPublicNotice = 1061;
inline constexpr int kHookPublicOther = 1062;
inline constexpr int kHookRawIrc = 1063;
inline constexpr int kHookRawIrcBytes = 1064;
inline constexpr int kHookReconnectRequired = 1065;
inline constexpr int kHookRedirect = 1066;
inline constexpr int kHookSendAction = 1067;
inline constexpr int kHookSendCtcp = 1068;
inline constexpr int kHookSendDccChat = 1069;
inline constexpr int kHookSendExec = 1070;
inline constexpr int kHookSendMsg = 1071;
inline constexpr int kHookSendNotice = 1072;
inline constexpr int kHookSendPublic = 1073;
inline constexpr int kHookSendToServer = 1074;
inline constexpr int kHookServerEstablished = 1075;
inline constexpr int kHookServerLost = 1076;
inline constexpr int kHookServerNotice = 1077;
inline constexpr int kHookServerSslEval = 1078;
inline constexpr int kHookServerState = 1079;
inline constexpr int kHookServerStatus = 1080;
inline constexpr int kHookSet = 1081;
inline constexpr int kHookSignal = 1082;
inline constexpr int kHookSignoff = 1083;
inline constexpr int kHookSilence = 1084;
inline constexpr int kHookSslServerCert = 1085;
inline constexpr int kHookStatusUpdate = 1086;
inline constexpr int kHookSwitchChannels = 1087;
inline constexpr int kHookSwitchQuery = 1088;
inline constexpr int kHookSwitchWindows = 1089;
inline constexpr int kHookTimer = 1090;
inline constexpr int kHookTopic = 1091;
inline constexpr int kHookUnknownCommand = 1092;
inline constexpr int kHookUnknownSet = 1093;
inline constexpr int kHookUnload = 1094;
inline constexpr int kHookWall = 1095;
inline constexpr int kHookWallop = 1096;
inline constexpr int kHookWho = 1097;
inline constexpr int kHookWindow = 1098;
inline constexpr int kHookWindowRebuilt = 1099;
inline constexpr int kHookWindowCommand = 1100;
inline constexpr int kHookWindowCreate = 1101;
inline constexpr int kHookWindowBeforekill = 1102;
inline constexpr int kHookWindowKill = 1103;
inline constexpr int kHookWindowNotified = 1104;
inline constexpr int kHookWindowServer = 1105;
inline constexpr int kHookYell = 1106;

// ---- Raising events -----------------------------------------------------------------------------

// Formats the event's argument text printf-style and runs the event. Returns -1 when nothing ran,
// 0 when a hook (or the event's implied format) took care of the event, any other value when the
// caller is to perform its default action. A null format panics.
int do_hook(int which, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The same, and *result receives the final argument text (a hook body may have replaced it) as a
// new string the caller frees.
int do_hook_with_result(int which, char **result, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- The lists ----------------------------------------------------------------------------------

// Builds the tables (the numeric rows, the named rows, the noise levels) on first use; later calls
// do nothing. Every other entry point calls it itself.
void initialize_hook_functions();

// The hook number of the event called name (upper-cased in place; a unique prefix of a named event
// or a number 0..999), or kHookNotFound, saying why unless quiet. *first (may be null) receives
// the first named row whose name begins with name, or -1. Requires: name writable or null.
int find_hook(char *name, int *first, int quiet);

// Registers a hook (pattern nick, upper-cased; body stuff; noise level index noisy; negated not_;
// serial sernum; flexible: the pattern is $-expanded before each match) and returns its number.
// A hook of the same event, serial and pattern (ignoring case) is replaced and keeps its number.
// Takes ownership of arglist (may be null); copies the texts. Requires: which is a hook number.
int add_hook(int which, const char *nick, ArgListT *arglist, const char *stuff, int noisy, int not_,
             int sernum, int flexible);

// Removes the hook of that event, serial and pattern (ignoring case), or, with a null nick, every
// hook of that serial (every hook of the event for serial 0). Unless quiet, says what happened.
void remove_hook(int which, const char *nick, int sernum, int quiet);

// Removes every hook of every list quietly (the exit routine and DUMP).
void flush_on_hooks();

// Quietly removes every hook made while the package of exactly that name was loading (UNLOAD).
void unload_on_hooks(const char *package);

// The first serial from `from` (from `dir` when from is 0), stepping by dir (+1 or -1), that no
// hook of list which uses (of any list for kHookNotFound); the first value past 32767 or -32767
// when all are taken.
int hook_find_free_serial(int dir, int from, int which);

// Sets the implied display format of event which: a format beginning with '{' is stored without
// its braces and is then never $-expanded; an empty or null format clears it. Returns 1, or 0 for
// a number that is not an event.
int hook_set_implied(int which, const char *format);

// ---- Commands -----------------------------------------------------------------------------------

// STACK ON with verb 0 POP, 1 PUSH, 3 LIST; args holds the event. Requires: args writable or null.
void do_stack_on(int verb, char *args);

// ON [#][noise]type [serial] [-|^|!]pattern [(arglist)] [{body} | body]; without arguments lists
// every hook. Requires: args writable or null.
void oncmd(const char *command, char *args, const char *subargs);
// SHOOK type text: raises the event with the text.
void shookcmd(const char *command, char *args, const char *subargs);

// ---- Seams --------------------------------------------------------------------------------------

// What running a hook reaches outside this module: a body run as a command or as a function
// (call_user_command and call_user_function, statement.h), the expansion of flexible patterns
// (expand_alias, expand.h) and the function call of an implied format (call_function,
// functions.h). Tests put stand-ins here.
struct HookOutside {
  void (*run_command)(const char *name, const char *body, const char *args, ArgListT *arglist);
  char *(*run_function)(const char *name, const char *body, const char *args, ArgListT *arglist);
  char *(*expand)(const char *text, const char *args);  // result: a new string
  char *(*call)(char *name, const char *args);          // result: a new string
};
extern HookOutside hook_outside;

#endif
