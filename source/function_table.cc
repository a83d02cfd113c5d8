// The built-in function table. Rows whose handler's module is not built yet carry a null func and
// name the handler they will get.
#include "function_table.h"

#include "ctlfuncs.h"
#include "func_json.h"
#include "func_math.h"
#include "func_regex.h"
#include "func_time.h"
#include "functions.h"
#include "hookctl.h"
#include "ignore.h"
#include "indexed_arrays.h"
#include "input.h"
#include "keys.h"
#include "lastlog.h"
#include "recode.h"
#include "status.h"
#include "symbolctl.h"
#include "word_stack.h"
#include "xdebug.h"

// clang-format off
const BuiltinFunctionRow built_in_functions[] = {
    {"ABS", function_abs},
    {"ACOS", function_acos},
    {"ACOSH", function_acosh},
    {"AFTER", nullptr},  // function_after
    {"AFTERW", nullptr},  // function_afterw
    {"ALIASCTL", aliasctl},
    {"ASCII", nullptr},  // function_ascii
    {"ASCIIQ", nullptr},  // function_asciiq
    {"ASIN", function_asin},
    {"ASINH", function_asinh},
    {"ATAN", function_atan},
    {"ATANH", function_atanh},
    {"BEFORE", nullptr},  // function_before
    {"BEFOREW", nullptr},  // function_beforew
    {"BINDCTL", bindctl},
    {"BUILTIN_EXPANDO", function_builtin},
    {"CEIL", function_ceil},
    {"CENTER", nullptr},  // function_center
    {"CEXIST", function_cexist},
    {"CHANKEY", nullptr},  // function_chankey
    {"CHANLIMIT", nullptr},  // function_channellimit
    {"CHANMODE", nullptr},  // function_channelmode
    {"CHANNEL", nullptr},  // function_channel
    {"CHANSYNCING", nullptr},  // function_channelsyncing
    {"CHANUSERS", nullptr},  // function_onchannel
    {"CHANWIN", nullptr},  // function_winchan
    {"CHECK_CODE", function_check_code},
    {"CHMOD", nullptr},  // function_chmod
    {"CHNGW", nullptr},  // function_chngw
    {"CHOP", nullptr},  // function_chop
    {"CHOPS", nullptr},  // function_chops
    {"CHR", nullptr},  // function_chr
    {"CHRQ", nullptr},  // function_chrq
    {"CIPHER", nullptr},  // function_cipher
    {"CLOSE", nullptr},  // function_close
    {"COFILTER", nullptr},  // function_cofilter
    {"COMMON", nullptr},  // function_common
    {"CONVERT", nullptr},  // function_convert
    {"COPATTERN", nullptr},  // function_copattern
    {"CORFILTER", nullptr},  // function_corfilter
    {"CORPATTERN", nullptr},  // function_corpattern
    {"COS", function_cos},
    {"COSH", function_cosh},
    {"COUNT", nullptr},  // function_count
    {"CP437TEST", nullptr},  // function_cp437test
    {"CPARSE", nullptr},  // function_cparse
    {"CRYPT", nullptr},  // function_crypt
    {"CTCPCTL", nullptr},  // function_ctcpctl
    {"CURCMD", nullptr},  // function_curcmd
    {"CURPOS", nullptr},  // function_curpos
    {"CURRCHANS", nullptr},  // function_currchans
    {"DBMCTL", nullptr},  // function_dbmctl
    {"DELARRAY", function_delarray},
    {"DELITEM", function_delitem},
    {"DELITEMS", function_delitems},
    {"DEUHC", nullptr},  // function_deuhc
    {"DIFF", nullptr},  // function_diff
    {"ENCODINGCTL", function_encodingctl},
    {"ENCRYPTPARM", nullptr},  // function_encryptparm
    {"EOF", nullptr},  // function_eof
    {"EXEC", nullptr},  // function_exec
    {"EXECCTL", nullptr},  // function_execctl
    {"EXP", function_exp},
    {"FERROR", nullptr},  // function_error
    {"FEXIST", nullptr},  // function_fexist
    {"FILTER", nullptr},  // function_filter
    {"FINDITEM", function_finditem},
    {"FINDITEMS", function_finditems},
    {"FINDW", nullptr},  // function_findw
    {"FINDWS", nullptr},  // function_findws
    {"FIX_ARGLIST", function_fix_arglist},
    {"FIX_WIDTH", nullptr},  // function_fix_width
    {"FLOOR", function_floor},
    {"FNEXIST", function_fnexist},
    {"FREWIND", nullptr},  // function_rewind
    {"FROMW", nullptr},  // function_fromw
    {"FSEEK", nullptr},  // function_seek
    {"FSIZE", nullptr},  // function_fsize
    {"FSKIP", nullptr},  // function_skip
    {"FTELL", nullptr},  // function_tell
    {"FTIME", nullptr},  // function_ftime
    {"FTRUNCATE", nullptr},  // function_ftruncate
    {"FUNCTIONCALL", function_functioncall},
    {"GEOM", nullptr},  // function_geom
    {"GETARRAYS", function_getarrays},
    {"GETCAP", nullptr},  // function_getcap
    {"GETCOMMANDS", function_getcommands},
    {"GETENV", nullptr},  // function_getenv
    {"GETFUNCTIONS", function_getfunctions},
    {"GETGID", nullptr},  // function_getgid
    {"GETITEM", function_getitem},
    {"GETLOGIN", nullptr},  // function_getlogin
    {"GETMATCHES", function_getmatches},
    {"GETOPT", nullptr},  // function_getopt
    {"GETPGRP", nullptr},  // function_getpgrp
    {"GETRMATCHES", function_getrmatches},
    {"GETSERIAL", nullptr},  // function_getserial
    {"GETSET", function_getset},
    {"GETSETS", function_getsets},
    {"GETTMATCH", function_gettmatch},
    {"GETUID", nullptr},  // function_getuid
    {"GLOB", nullptr},  // function_glob
    {"GLOBI", nullptr},  // function_globi
    {"HASH_32BIT", nullptr},  // function_hash_32bit
    {"HEX", nullptr},  // function_hex
    {"HOOKCTL", hookctl},
    {"ICONVCTL", nullptr},  // function_iconvctl
    {"IDLE", function_idle},
    {"IFINDFIRST", function_ifindfirst},
    {"IFINDITEM", function_ifinditem},
    {"IFINDITEMS", function_ifinditems},
    {"IGETITEM", function_igetitem},
    {"IGETMATCHES", function_igetmatches},
    {"IGETRMATCHES", function_igetrmatches},
    {"IGNORECTL", ignorectl},
    {"INDEX", nullptr},  // function_index
    {"INDEXTOITEM", function_indextoitem},
    {"INDEXTOWORD", nullptr},  // function_indextoword
    {"INFO", nullptr},  // function_info
    {"INPUTCTL", function_inputctl},
    {"INSERT", nullptr},  // function_insert
    {"INSERTW", nullptr},  // function_insertw
    {"IPTOLONG", nullptr},  // function_iptolong
    {"IPTONAME", nullptr},  // function_iptoname
    {"IRCLIB", nullptr},  // function_irclib
    {"IS8BIT", nullptr},  // function_is8bit
    {"ISALPHA", nullptr},  // function_isalpha
    {"ISAWAY", nullptr},  // function_isaway
    {"ISCHANNEL", nullptr},  // function_ischannel
    {"ISCHANOP", nullptr},  // function_ischanop
    {"ISCHANVOICE", nullptr},  // function_ischanvoice
    {"ISCONNECTED", nullptr},  // function_isconnected
    {"ISCURCHAN", nullptr},  // function_iscurchan
    {"ISDIGIT", nullptr},  // function_isdigit
    {"ISDISPLAYING", nullptr},  // function_isdisplaying
    {"ISENCRYPTED", nullptr},  // function_isencrypted
    {"ISFILEVALID", nullptr},  // function_isfilevalid
    {"ISHALFOP", nullptr},  // function_ishalfop
    {"ISNUMBER", nullptr},  // function_isnumber
    {"ISUTF8", nullptr},  // function_isutf8
    {"ITEMTOINDEX", function_itemtoindex},
    {"JN", function_jn},
    {"JOINSTR", nullptr},  // function_joinstr
    {"JOT", nullptr},  // function_jot
    {"JSONTEST", function_jsontest},
    {"JSON_ERROR", function_json_error},
    {"JSON_EXPLODE", function_json_explode},
    {"JSON_IMPLODE", function_json_implode},
    {"KEY", nullptr},  // function_key
    {"KILLPID", nullptr},  // function_killpid
    {"LASTLOG", function_lastlog},
    {"LEFT", nullptr},  // function_left
    {"LEFTPC", nullptr},  // function_leftpc
    {"LEFTW", nullptr},  // function_leftw
    {"LEVELCTL", function_levelctl},
    {"LEVELWINDOW", nullptr},  // function_levelwindow
    {"LINE", function_line},
    {"LISTARRAY", function_listarray},
    {"LOADINFO", nullptr},  // function_loadinfo
    {"LOG", function_log},
    {"LOG10", function_log10},
    {"LOGCTL", nullptr},  // function_logctl
    {"LONGTOIP", nullptr},  // function_longtoip
    {"MASK", nullptr},  // function_mask
    {"MATCH", nullptr},  // function_match
    {"MATCHITEM", function_matchitem},
    {"MAXLEN", nullptr},  // function_maxlen
    {"METRIC_TIME", function_metric_time},
    {"MID", nullptr},  // function_mid
    {"MIDW", nullptr},  // function_midw
    {"MKDIR", nullptr},  // function_mkdir
    {"MKTIME", function_mktime},
    {"MSAR", nullptr},  // function_msar
    {"MYCHANNELS", nullptr},  // function_channels
    {"MYSERVERS", nullptr},  // function_servers
    {"NAMETOIP", nullptr},  // function_nametoip
    {"NOCHOPS", nullptr},  // function_nochops
    {"NOHIGHLIGHT", nullptr},  // function_nohighlight
    {"NOTIFY", nullptr},  // function_notify
    {"NOTIFYWINDOWS", nullptr},  // function_notifywindows
    {"NOTW", nullptr},  // function_notw
    {"NUMARRAYS", function_numarrays},
    {"NUMITEMS", function_numitems},
    {"NUMLINES", nullptr},  // function_numlines
    {"NUMONCHANNEL", nullptr},  // function_numonchannel
    {"NUMSORT", nullptr},  // function_numsort
    {"NUMWORDS", nullptr},  // function_numwords
    {"ONCHANNEL", nullptr},  // function_onchannel
    {"OPEN", nullptr},  // function_open
    {"OUTPUTINFO", nullptr},  // function_outputinfo
    {"PAD", nullptr},  // function_pad
    {"PASS", nullptr},  // function_pass
    {"PATTERN", nullptr},  // function_pattern
    {"PID", nullptr},  // function_pid
    {"PLEDGE", nullptr},  // function_pledge
    {"POP", function_pop},
    {"PPID", nullptr},  // function_ppid
    {"PREFIX", nullptr},  // function_prefix
    {"PRINTLEN", nullptr},  // function_printlen
    {"PUSH", function_push},
    {"QUERYWIN", nullptr},  // function_querywin
    {"QWORD", nullptr},  // function_qword
    {"RAND", function_rand},
    {"RANDREAD", function_randread},
    {"READ", nullptr},  // function_read
    {"REALPATH", nullptr},  // function_realpath
    {"REGCOMP", function_regcomp},
    {"REGCOMP_CS", function_regcomp_cs},
    {"REGERROR", function_regerror},
    {"REGEXEC", function_regexec},
    {"REGFREE", function_regfree},
    {"REGMATCHES", function_regmatches},
    {"REMW", nullptr},  // function_remw
    {"REMWS", nullptr},  // function_remws
    {"RENAME", nullptr},  // function_rename
    {"REPEAT", nullptr},  // function_repeat
    {"REST", nullptr},  // function_rest
    {"RESTW", nullptr},  // function_restw
    {"REVERSE", nullptr},  // function_reverse
    {"REVW", nullptr},  // function_revw
    {"RFILTER", nullptr},  // function_rfilter
    {"RGB", nullptr},  // function_rgb
    {"RIGHT", nullptr},  // function_right
    {"RIGHTW", nullptr},  // function_rightw
    {"RINDEX", nullptr},  // function_rindex
    {"RMATCH", nullptr},  // function_rmatch
    {"RMATCHITEM", function_rmatchitem},
    {"RMDIR", nullptr},  // function_rmdir
    {"RPATTERN", nullptr},  // function_rpattern
    {"RSUBSTR", nullptr},  // function_rsubstr
    {"SAR", nullptr},  // function_sar
    {"SEQUENCE_POINT", nullptr},  // function_sequence_point
    {"SERVERCTL", nullptr},  // function_serverctl
    {"SERVERWIN", nullptr},  // function_serverwin
    {"SERVPORTS", nullptr},  // function_servports
    {"SETITEM", function_setitem},
    {"SHIFT", function_shift},
    {"SHIFTBRACE", nullptr},  // function_shiftbrace
    {"SIN", function_sin},
    {"SINH", function_sinh},
    {"SORT", nullptr},  // function_sort
    {"SPLICE", nullptr},  // function_splice
    {"SPLIT", nullptr},  // function_split
    {"SPLITW", nullptr},  // function_splitw
    {"SRAND", function_srand},
    {"SSL", nullptr},  // function_ssl
    {"STARTUPFILE", nullptr},  // function_startupfile
    {"STAT", nullptr},  // function_stat
    {"STATUS", nullptr},  // function_status
    {"STATUS_ONEOFF", function_status_oneoff},
    {"STIME", function_stime},
    {"STRFTIME", function_strftime},
    {"STRIP", nullptr},  // function_strip
    {"STRIPANSI", nullptr},  // function_stripansi
    {"STRIPANSICODES", nullptr},  // function_stripansicodes
    {"STRIPC", nullptr},  // function_stripc
    {"STRIPCRAP", nullptr},  // function_stripcrap
    {"STRLEN", nullptr},  // function_strlen
    {"STRPTIME", function_strptime},
    {"STRTOL", nullptr},  // function_strtol
    {"SUBSTR", nullptr},  // function_substr
    {"SYMBOLCTL", symbolctl},
    {"TAGS", nullptr},  // function_tags
    {"TAN", function_tan},
    {"TANH", function_tanh},
    {"TDIFF", function_tdiff},
    {"TDIFF2", function_tdiff2},
    {"TIME", function_time},
    {"TIMERCTL", function_timerctl},
    {"TOBASE", nullptr},  // function_tobase
    {"TOLOWER", nullptr},  // function_tolower
    {"TOUPPER", nullptr},  // function_toupper
    {"TOW", nullptr},  // function_tow
    {"TR", nullptr},  // function_translate
    {"TRUNC", nullptr},  // function_truncate
    {"TTYNAME", nullptr},  // function_ttyname
    {"TWIDDLE", nullptr},  // function_twiddle
    {"UHC", nullptr},  // function_uhc
    {"UMASK", nullptr},  // function_umask
    {"UNAME", nullptr},  // function_uname
    {"UNICODE", nullptr},  // function_unicode
    {"UNIQ", nullptr},  // function_uniq
    {"UNLINK", nullptr},  // function_unlink
    {"UNSHIFT", function_unshift},
    {"UNSPLIT", nullptr},  // function_unsplit
    {"UNVEIL", nullptr},  // function_unveil
    {"USERHOST", nullptr},  // function_userhost
    {"USERMODE", nullptr},  // function_umode
    {"USETITEM", function_usetitem},
    {"UTIME", function_utime},
    {"UUID4", nullptr},  // function_uuid4
    {"VERSION", nullptr},  // function_server_version
    {"WHICH", nullptr},  // function_which
    {"WINCHAN", nullptr},  // function_winchan
    {"WINDOWCTL", nullptr},  // function_windowctl
    {"WORD", nullptr},  // function_word
    {"WORDTOINDEX", nullptr},  // function_wordtoindex
    {"WRITE", nullptr},  // function_write
    {"WRITEB", nullptr},  // function_writeb
    {"XDEBUG", function_xdebug},
    {"XFORM", nullptr},  // function_xform
    {"YN", function_yn},
    {"ZELK", nullptr},  // function_zelk
    {nullptr, nullptr},
};
// clang-format on
