// vars.h: the SET variables, the client's 171 named, typed settings. Each has a default, an
// optional change callback that applies a new value to the module concerned, and an optional user
// script that runs after every change. Code reads a variable by its fixed index (the NAME_VAR
// constants below) through get_int_var and get_string_var; users change it with the SET command,
// code with set_var_value, and STACK PUSH and POP SET through clone_biv and unclone_biv.
//
// The names also live in the script interpreter's symbol table (symbol_table.h), which orders them
// for listing and prefix matching; the callbacks of other modules are theirs to define.
//
// Engine thread only; `pending` is the only re-entrancy guard.
#ifndef ZELK_VARS_H
#define ZELK_VARS_H

#include <cstdint>

// ---- Records ------------------------------------------------------------------------------------

// The kinds of value, as `IrcVariable::type` holds them.
inline constexpr int32_t kVarStr = 0;   // a string, null when unset
inline constexpr int32_t kVarInt = 1;   // a non-negative integer
inline constexpr int32_t kVarChar = 2;  // one code point exactly one column wide
inline constexpr int32_t kVarBool = 3;  // 0 or 1, shown as OFF and ON

// One value cell. STR uses `string`; INT, CHAR (the code point) and BOOL use `integer`.
struct builtin_variable {
  char *string;  // owned by the cell (client allocator); null when unset
  int32_t integer;
};

// A change callback: called with the variable's current value cell after a change; it may
// rewrite the cell (canonicalise a text, clear an invalid value).
using VarCallback = void (*)(builtin_variable *value);

struct IrcVariable {
  int32_t type;                 // kVarStr .. kVarBool
  builtin_variable *data;       // the current value
  builtin_variable *orig_data;  // the default; changed only by STACK POP SET
  VarCallback func;             // null when none
  char *script;                 // user script run after each change; null when none
  uint16_t pending;             // non-zero: changes run no callback, script or SET hook
};

// ---- Indices, in registration order -------------------------------------------------------------

inline constexpr int kVarCount = 171;

inline constexpr int ACCEPT_INVALID_SSL_CERT_VAR = 0;
inline constexpr int ALLOW_C1_CHARS_VAR = 1;
inline constexpr int ALWAYS_SPLIT_BIGGEST_VAR = 2;
inline constexpr int AUTOMARGIN_OVERRIDE_VAR = 3;
inline constexpr int BANNER_VAR = 4;
inline constexpr int BANNER_EXPAND_VAR = 5;
inline constexpr int BEEP_VAR = 6;
inline constexpr int BLANK_LINE_INDICATOR_VAR = 7;
inline constexpr int BROKEN_AIXTERM_VAR = 8;
inline constexpr int CHANNEL_NAME_WIDTH_VAR = 9;
inline constexpr int CLIENT_INFORMATION_VAR = 10;
inline constexpr int CLOCK_VAR = 11;
inline constexpr int CLOCK_24HOUR_VAR = 12;
inline constexpr int CLOCK_FORMAT_VAR = 13;
inline constexpr int CLOCK_INTERVAL_VAR = 14;
inline constexpr int CMDCHARS_VAR = 15;
inline constexpr int COMMENT_HACK_VAR = 16;
inline constexpr int CONTINUED_LINE_VAR = 17;
inline constexpr int CPU_SAVER_AFTER_VAR = 18;
inline constexpr int CPU_SAVER_EVERY_VAR = 19;
inline constexpr int CURRENT_WINDOW_LEVEL_VAR = 20;
inline constexpr int DCC_AUTO_SEND_REJECTS_VAR = 21;
inline constexpr int DCC_CONNECT_TIMEOUT_VAR = 22;
inline constexpr int DCC_DEQUOTE_FILENAMES_VAR = 23;
inline constexpr int DCC_LONG_PATHNAMES_VAR = 24;
inline constexpr int DCC_SLIDING_WINDOW_VAR = 25;
inline constexpr int DCC_STORE_PATH_VAR = 26;
inline constexpr int DCC_USE_GATEWAY_ADDR_VAR = 27;
inline constexpr int DEBUG_VAR = 28;
inline constexpr int DEFAULT_REALNAME_VAR = 29;
inline constexpr int DEFAULT_USERNAME_VAR = 30;
inline constexpr int DISPATCH_UNKNOWN_COMMANDS_VAR = 31;
inline constexpr int DISPLAY_VAR = 32;
inline constexpr int DO_NOTIFY_IMMEDIATELY_VAR = 33;
inline constexpr int FIRST_LINE_VAR = 34;
inline constexpr int FLOATING_POINT_MATH_VAR = 35;
inline constexpr int FLOATING_POINT_PRECISION_VAR = 36;
inline constexpr int HIDE_PRIVATE_CHANNELS_VAR = 37;
inline constexpr int HOLD_SLIDER_VAR = 38;
inline constexpr int INDENT_VAR = 39;
inline constexpr int INPUT_INDICATOR_LEFT_VAR = 40;
inline constexpr int INPUT_INDICATOR_RIGHT_VAR = 41;
inline constexpr int INPUT_PROMPT_VAR = 42;
inline constexpr int INSERT_MODE_VAR = 43;
inline constexpr int KEY_INTERVAL_VAR = 44;
inline constexpr int LASTLOG_VAR = 45;
inline constexpr int LASTLOG_LEVEL_VAR = 46;
inline constexpr int LASTLOG_REWRITE_VAR = 47;
inline constexpr int LOAD_PATH_VAR = 48;
inline constexpr int LOG_VAR = 49;
inline constexpr int LOGFILE_VAR = 50;
inline constexpr int LOG_REWRITE_VAR = 51;
inline constexpr int MAIL_VAR = 52;
inline constexpr int MAIL_INTERVAL_VAR = 53;
inline constexpr int MAIL_TYPE_VAR = 54;
inline constexpr int MANGLE_DISPLAY_VAR = 55;
inline constexpr int MANGLE_INBOUND_VAR = 56;
inline constexpr int MANGLE_LOGFILES_VAR = 57;
inline constexpr int MANGLE_OUTBOUND_VAR = 58;
inline constexpr int METRIC_TIME_VAR = 59;
inline constexpr int MIRC_BROKEN_DCC_RESUME_VAR = 60;
inline constexpr int MODE_STRIPPER_VAR = 61;
inline constexpr int NEW_SERVER_LASTLOG_LEVEL_VAR = 62;
inline constexpr int NOTIFY_VAR = 63;
inline constexpr int NOTIFY_INTERVAL_VAR = 64;
inline constexpr int NOTIFY_LEVEL_VAR = 65;
inline constexpr int NOTIFY_ON_TERMINATION_VAR = 66;
inline constexpr int NOTIFY_USERHOST_AUTOMATIC_VAR = 67;
inline constexpr int NO_CONTROL_LOG_VAR = 68;
inline constexpr int NO_CTCP_FLOOD_VAR = 69;
inline constexpr int NO_FAIL_DISCONNECT_VAR = 70;
inline constexpr int OLD_MATH_PARSER_VAR = 71;
inline constexpr int OLD_SERVER_LASTLOG_LEVEL_VAR = 72;
inline constexpr int OUTPUT_REWRITE_VAR = 73;
inline constexpr int PAD_CHAR_VAR = 74;
inline constexpr int QUIT_MESSAGE_VAR = 75;
inline constexpr int SCREEN_OPTIONS_VAR = 76;
inline constexpr int SCROLLBACK_VAR = 77;
inline constexpr int SCROLLBACK_RATIO_VAR = 78;
inline constexpr int SCROLL_LINES_VAR = 79;
inline constexpr int SHELL_VAR = 80;
inline constexpr int SHELL_FLAGS_VAR = 81;
inline constexpr int SHELL_LIMIT_VAR = 82;
inline constexpr int SHOW_CHANNEL_NAMES_VAR = 83;
inline constexpr int SHOW_NUMERICS_VAR = 84;
inline constexpr int SHOW_STATUS_ALL_VAR = 85;
inline constexpr int SSL_CIPHERS_VAR = 86;
inline constexpr int SSL_ROOT_CERTS_LOCATION_VAR = 87;
inline constexpr int STATUS_AWAY_VAR = 88;
inline constexpr int STATUS_CHANNEL_VAR = 89;
inline constexpr int STATUS_CHANOP_VAR = 90;
inline constexpr int STATUS_CLOCK_VAR = 91;
inline constexpr int STATUS_CPU_SAVER_VAR = 92;
inline constexpr int STATUS_DOES_EXPANDOS_VAR = 93;
inline constexpr int STATUS_FORMAT_VAR = 94;
inline constexpr int STATUS_FORMAT1_VAR = 95;
inline constexpr int STATUS_FORMAT2_VAR = 96;
inline constexpr int STATUS_HALFOP_VAR = 97;
inline constexpr int STATUS_HOLD_VAR = 98;
inline constexpr int STATUS_HOLD_LINES_VAR = 99;
inline constexpr int STATUS_HOLDMODE_VAR = 100;
inline constexpr int STATUS_INSERT_VAR = 101;
inline constexpr int STATUS_MAIL_VAR = 102;
inline constexpr int STATUS_MODE_VAR = 103;
inline constexpr int STATUS_NICKNAME_VAR = 104;
inline constexpr int STATUS_NOSWAP_VAR = 105;
inline constexpr int STATUS_NOTIFY_VAR = 106;
inline constexpr int STATUS_NO_REPEAT_VAR = 107;
inline constexpr int STATUS_OPER_VAR = 108;
inline constexpr int STATUS_OVERWRITE_VAR = 109;
inline constexpr int STATUS_PREFIX_WHEN_CURRENT_VAR = 110;
inline constexpr int STATUS_PREFIX_WHEN_NOT_CURRENT_VAR = 111;
inline constexpr int STATUS_QUERY_VAR = 112;
inline constexpr int STATUS_SCROLLBACK_VAR = 113;
inline constexpr int STATUS_SEQUENCE_POINT_VAR = 114;
inline constexpr int STATUS_SERVER_VAR = 115;
inline constexpr int STATUS_SSL_OFF_VAR = 116;
inline constexpr int STATUS_SSL_ON_VAR = 117;
inline constexpr int STATUS_UMODE_VAR = 118;
inline constexpr int STATUS_USER_VAR = 119;
inline constexpr int STATUS_USER1_VAR = 120;
inline constexpr int STATUS_USER10_VAR = 121;
inline constexpr int STATUS_USER11_VAR = 122;
inline constexpr int STATUS_USER12_VAR = 123;
inline constexpr int STATUS_USER13_VAR = 124;
inline constexpr int STATUS_USER14_VAR = 125;
inline constexpr int STATUS_USER15_VAR = 126;
inline constexpr int STATUS_USER16_VAR = 127;
inline constexpr int STATUS_USER17_VAR = 128;
inline constexpr int STATUS_USER18_VAR = 129;
inline constexpr int STATUS_USER19_VAR = 130;
inline constexpr int STATUS_USER2_VAR = 131;
inline constexpr int STATUS_USER20_VAR = 132;
inline constexpr int STATUS_USER21_VAR = 133;
inline constexpr int STATUS_USER22_VAR = 134;
inline constexpr int STATUS_USER23_VAR = 135;
inline constexpr int STATUS_USER24_VAR = 136;
inline constexpr int STATUS_USER25_VAR = 137;
inline constexpr int STATUS_USER26_VAR = 138;
inline constexpr int STATUS_USER27_VAR = 139;
inline constexpr int STATUS_USER28_VAR = 140;
inline constexpr int STATUS_USER29_VAR = 141;
inline constexpr int STATUS_USER3_VAR = 142;
inline constexpr int STATUS_USER30_VAR = 143;
inline constexpr int STATUS_USER31_VAR = 144;
inline constexpr int STATUS_USER32_VAR = 145;
inline constexpr int STATUS_USER33_VAR = 146;
inline constexpr int STATUS_USER34_VAR = 147;
inline constexpr int STATUS_USER35_VAR = 148;
inline constexpr int STATUS_USER36_VAR = 149;
inline constexpr int STATUS_USER37_VAR = 150;
inline constexpr int STATUS_USER38_VAR = 151;
inline constexpr int STATUS_USER39_VAR = 152;
inline constexpr int STATUS_USER4_VAR = 153;
inline constexpr int STATUS_USER5_VAR = 154;
inline constexpr int STATUS_USER6_VAR = 155;
inline constexpr int STATUS_USER7_VAR = 156;
inline constexpr int STATUS_USER8_VAR = 157;
inline constexpr int STATUS_USER9_VAR = 158;
inline constexpr int STATUS_VOICE_VAR = 159;
inline constexpr int STATUS_WINDOW_VAR = 160;
inline constexpr int SUPPRESS_FROM_REMOTE_SERVER_VAR = 161;
inline constexpr int SWITCH_CHANNELS_BETWEEN_WINDOWS_VAR = 162;
inline constexpr int TERM_DOES_BRIGHT_BLINK_VAR = 163;
inline constexpr int TMUX_OPTIONS_VAR = 164;
inline constexpr int USER_INFORMATION_VAR = 165;
inline constexpr int WORD_BREAK_VAR = 166;
inline constexpr int PANELD_PATH_VAR = 167;
inline constexpr int PANELD_TYPE_VAR = 168;
inline constexpr int XTERM_VAR = 169;
inline constexpr int XTERM_OPTIONS_VAR = 170;

// ---- Registration -------------------------------------------------------------------------------

// One row of the registration table (vars_table.cc), in index order.
struct VarDefault {
  const char *name;
  int32_t type;
  VarCallback func;    // null when none (or not wired to its module yet)
  const char *string;  // the STR default; null = unset
  int32_t integer;     // the default of the other types
  bool redraw_only;    // the callback only redraws: init_variables_stage2 leaves it out
};
extern const VarDefault var_defaults[kVarCount];

// Registers the 171 variables in index order with their defaults and callbacks, early in start-up
// (before the command line is read); a second call does nothing. A registration that does not
// land on its NAME_VAR index is a broken table and panics.
void init_variables_stage1();

// Registers one variable: fresh value and default cells holding `dflt` (copied for STR; null
// leaves a STR unset), no script, pending 0; enters it in the symbol table and returns its index.
// Requires: type is kVarStr for the string form and another type for the integer form; name
// outlives the variable (the registration table's names are literals).
int add_biv(const char *name, int32_t type, VarCallback func, const char *dflt);
int add_biv(const char *name, int32_t type, VarCallback func, int32_t dflt);

// Runs every callback once on the current value (pending raised around each call), except those
// that only redraw: build_status and the two wrappers below. No user script runs. Call once, after
// the main screen and first window exist.
void init_variables_stage2();

// ---- Reading ------------------------------------------------------------------------------------
// Neither checks the index. Requires: index is a NAME_VAR constant and stage 1 has run.

// The INT value, CHAR code point or BOOL 0/1.
int get_int_var(int index);
// The current string (borrowed, valid until the next change of the variable); null when unset.
char *get_string_var(int index);

// A new string (the caller frees it) rendering a cell as a value of `type`: STR a copy (null when
// unset), INT decimal, CHAR the code point in UTF-8, BOOL "ON"/"OFF"; "" for a null cell.
// Panics on an unknown type.
char *make_string_var_bydata_internal(int type, const builtin_variable *cell);
// That rendering of the current value or of the default; "" for a null record.
char *make_string_var_bydata(const IrcVariable *var);
char *make_string_var_by_orig_data(const IrcVariable *var);
// The rendering of the current value of the SET variable called `name` (any case); null when no
// SET variable has that name.
char *make_string_var(const char *name);

// 1 when name equals the name of a registered variable, ignoring case; else 0.
int is_var_builtin(const char *name);

// ---- Changing -----------------------------------------------------------------------------------

// Gives the variable `name` (its record `var`) a new value from text; a null value unsets a STR
// and blanks a CHAR. Refusals are said with their reason. With `noisy`, the outcome is shown
// ("New" after a change, "Current" otherwise). Returns 0, or -1 when the value was refused.
int set_variable(const char *name, IrcVariable *var, const char *value, int noisy);
// set_variable on the variable at index. Requires: a NAME_VAR constant.
int set_var_value(int index, const char *value, int noisy);

// Upper-cases word in place; "ON" stores 1 in *value, "OFF" 0, "TOGGLE" flips it. Returns 0, or 1
// for any other word (then *value is untouched).
int do_boolean(char *word, int *value);

// A deep copy of a record for STACK PUSH SET (the caller owns it; pass it to unclone_biv); null
// for a null record.
IrcVariable *clone_biv(const IrcVariable *var);
// STACK POP SET: gives the SET variable called `name` (the client's or one a script made) the
// clone's type, script, pending, value and default, then runs its callback and script as a change
// does. The clone is released in every case; an unknown name changes nothing.
void unclone_biv(const char *name, IrcVariable *clone);

// ---- The SET command ----------------------------------------------------------------------------

// SET [[-]NAME [value]]: lists, shows, sets or unsets variables (names may be abbreviated).
void setcmd(const char *command, char *args, const char *subargs);

// Says "%s value of %s is %s": "New" when changed is non-zero, else "Current"; "<EMPTY>" for an
// unset value.
void show_var_value(const char *name, const IrcVariable *var, int changed);

// ---- Change callbacks kept here ----------------------------------------------------------------

// Asks the main loop to redraw every screen.
void update_all_windows_wrapper(builtin_variable *value);
// Marks every status bar for redraw.
void update_all_status_wrapper(builtin_variable *value);
// Refuses any text but SCREEN, XTERM or TMUX (any case), saying so and leaving the variable unset.
void set_paneld_type(builtin_variable *value);

// Apply the variable's mangle keywords (parse_mangle) to the current bits of its mask, store the
// result there and replace the text with the canonical names of the bits set ("" for none; an
// unset variable gives the mask 0). The masks: display_line_mangler (screen.h),
// inbound_line_mangler (parse.h), logfile_line_mangler (sessionlog.h), outbound_line_mangler
// (irc.h).
void set_mangle_display(builtin_variable *value);
void set_mangle_inbound(builtin_variable *value);
void set_mangle_logfiles(builtin_variable *value);
void set_mangle_outbound(builtin_variable *value);
// Gives every window the new INDENT value.
void set_indent(builtin_variable *value);

// ---- Seams --------------------------------------------------------------------------------------

// What SET reaches outside this module: the ON hooks (do_hook) and the runner of a variable's user
// script (call_lambda_command). Tests put stand-ins here to watch them.
struct VarsOutside {
  int (*hook)(int which, const char *format, ...);
  void (*lambda)(const char *name, const char *body, const char *args);
};
extern VarsOutside vars_outside;

#endif
