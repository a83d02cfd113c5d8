// The built-in function table. Rows whose handler's module is not built yet carry a null func and
// name the handler they will get.
#include "function_table.h"

#include "ctcp.h"
#include "ctlfuncs.h"
#include "dbhandle.h"
#include "func_bases.h"
#include "func_charcodes.h"
#include "func_cparse.h"
#include "func_files.h"
#include "func_filesystem.h"
#include "func_getopt.h"
#include "func_hashes.h"
#include "func_joinstr.h"
#include "func_json.h"
#include "func_math.h"
#include "func_network.h"
#include "func_pattern.h"
#include "func_regex.h"
#include "func_rgb.h"
#include "func_sar.h"
#include "func_search.h"
#include "func_sort.h"
#include "func_split.h"
#include "func_string_queries.h"
#include "func_substr.h"
#include "func_time.h"
#include "func_width.h"
#include "func_wordcompare.h"
#include "func_wordedit.h"
#include "func_wordfind.h"
#include "func_words.h"
#include "func_xform.h"
#include "functions.h"
#include "hookctl.h"
#include "ignore.h"
#include "indexed_arrays.h"
#include "input.h"
#include "keys.h"
#include "lastlog.h"
#include "logfiles.h"
#include "recode.h"
#include "serverctl.h"
#include "status.h"
#include "symbolctl.h"
#include "sysfuncs.h"
#include "windowctl.h"
#include "word_stack.h"
#include "xdebug.h"

// clang-format off
const BuiltinFunctionRow built_in_functions[] = {
    {"ABS", function_abs},
    {"ACOS", function_acos},
    {"ACOSH", function_acosh},
    {"AFTER", function_after},
    {"AFTERW", function_afterw},
    {"ALIASCTL", aliasctl},
    {"ASCII", function_ascii},
    {"ASCIIQ", function_asciiq},
    {"ASIN", function_asin},
    {"ASINH", function_asinh},
    {"ATAN", function_atan},
    {"ATANH", function_atanh},
    {"BEFORE", function_before},
    {"BEFOREW", function_beforew},
    {"BINDCTL", bindctl},
    {"BUILTIN_EXPANDO", function_builtin},
    {"CEIL", function_ceil},
    {"CENTER", function_center},
    {"CEXIST", function_cexist},
    {"CHANKEY", nullptr},  // function_chankey
    {"CHANLIMIT", nullptr},  // function_channellimit
    {"CHANMODE", nullptr},  // function_channelmode
    {"CHANNEL", nullptr},  // function_channel
    {"CHANSYNCING", nullptr},  // function_channelsyncing
    {"CHANUSERS", nullptr},  // function_onchannel
    {"CHANWIN", nullptr},  // function_winchan
    {"CHECK_CODE", function_check_code},
    {"CHMOD", function_chmod},
    {"CHNGW", function_chngw},
    {"CHOP", function_chop},
    {"CHOPS", nullptr},  // function_chops
    {"CHR", function_chr},
    {"CHRQ", function_chrq},
    {"CIPHER", nullptr},  // function_cipher
    {"CLOSE", function_close},
    {"COFILTER", function_cofilter},
    {"COMMON", function_common},
    {"CONVERT", function_convert},
    {"COPATTERN", function_copattern},
    {"CORFILTER", function_corfilter},
    {"CORPATTERN", function_corpattern},
    {"COS", function_cos},
    {"COSH", function_cosh},
    {"COUNT", function_count},
    {"CP437TEST", function_cp437test},
    {"CPARSE", function_cparse},
    {"CRYPT", function_crypt},
    {"CTCPCTL", function_ctcpctl},
    {"CURCMD", function_curcmd},
    {"CURPOS", function_curpos},
    {"CURRCHANS", nullptr},  // function_currchans
    {"DBMCTL", dbmctl},
    {"DELARRAY", function_delarray},
    {"DELITEM", function_delitem},
    {"DELITEMS", function_delitems},
    {"DEUHC", nullptr},  // function_deuhc
    {"DIFF", function_diff},
    {"ENCODINGCTL", function_encodingctl},
    {"ENCRYPTPARM", nullptr},  // function_encryptparm
    {"EOF", function_eof},
    {"EXEC", function_exec},
    {"EXECCTL", function_execctl},
    {"EXP", function_exp},
    {"FERROR", function_error},
    {"FEXIST", function_fexist},
    {"FILTER", function_filter},
    {"FINDITEM", function_finditem},
    {"FINDITEMS", function_finditems},
    {"FINDW", function_findw},
    {"FINDWS", function_findws},
    {"FIX_ARGLIST", function_fix_arglist},
    {"FIX_WIDTH", function_fix_width},
    {"FLOOR", function_floor},
    {"FNEXIST", function_fnexist},
    {"FREWIND", function_rewind},
    {"FROMW", function_fromw},
    {"FSEEK", function_seek},
    {"FSIZE", function_fsize},
    {"FSKIP", function_skip},
    {"FTELL", function_tell},
    {"FTIME", function_ftime},
    {"FTRUNCATE", function_ftruncate},
    {"FUNCTIONCALL", function_functioncall},
    {"GEOM", nullptr},  // function_geom
    {"GETARRAYS", function_getarrays},
    {"GETCAP", nullptr},  // function_getcap
    {"GETCOMMANDS", function_getcommands},
    {"GETENV", function_getenv},
    {"GETFUNCTIONS", function_getfunctions},
    {"GETGID", function_getgid},
    {"GETITEM", function_getitem},
    {"GETLOGIN", function_getlogin},
    {"GETMATCHES", function_getmatches},
    {"GETOPT", function_getopt},
    {"GETPGRP", function_getpgrp},
    {"GETRMATCHES", function_getrmatches},
    {"GETSERIAL", function_getserial},
    {"GETSET", function_getset},
    {"GETSETS", function_getsets},
    {"GETTMATCH", function_gettmatch},
    {"GETUID", function_getuid},
    {"GLOB", function_glob},
    {"GLOBI", function_globi},
    {"HASH_32BIT", function_hash_32bit},
    {"HEX", function_hex},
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
    {"INDEX", function_index},
    {"INDEXTOITEM", function_indextoitem},
    {"INDEXTOWORD", function_indextoword},
    {"INFO", function_info},
    {"INPUTCTL", function_inputctl},
    {"INSERT", function_insert},
    {"INSERTW", function_insertw},
    {"IPTOLONG", function_iptolong},
    {"IPTONAME", function_iptoname},
    {"IRCLIB", function_irclib},
    {"IS8BIT", function_is8bit},
    {"ISALPHA", function_isalpha},
    {"ISAWAY", nullptr},  // function_isaway
    {"ISCHANNEL", nullptr},  // function_ischannel
    {"ISCHANOP", nullptr},  // function_ischanop
    {"ISCHANVOICE", nullptr},  // function_ischanvoice
    {"ISCONNECTED", nullptr},  // function_isconnected
    {"ISCURCHAN", nullptr},  // function_iscurchan
    {"ISDIGIT", function_isdigit},
    {"ISDISPLAYING", nullptr},  // function_isdisplaying
    {"ISENCRYPTED", nullptr},  // function_isencrypted
    {"ISFILEVALID", function_isfilevalid},
    {"ISHALFOP", nullptr},  // function_ishalfop
    {"ISNUMBER", function_isnumber},
    {"ISUTF8", function_isutf8},
    {"ITEMTOINDEX", function_itemtoindex},
    {"JN", function_jn},
    {"JOINSTR", function_joinstr},
    {"JOT", function_jot},
    {"JSONTEST", function_jsontest},
    {"JSON_ERROR", function_json_error},
    {"JSON_EXPLODE", function_json_explode},
    {"JSON_IMPLODE", function_json_implode},
    {"KEY", nullptr},  // function_key
    {"KILLPID", function_killpid},
    {"LASTLOG", function_lastlog},
    {"LEFT", function_left},
    {"LEFTPC", function_leftpc},
    {"LEFTW", function_leftw},
    {"LEVELCTL", function_levelctl},
    {"LEVELWINDOW", nullptr},  // function_levelwindow
    {"LINE", function_line},
    {"LISTARRAY", function_listarray},
    {"LOADINFO", function_loadinfo},
    {"LOG", function_log},
    {"LOG10", function_log10},
    {"LOGCTL", logctl},
    {"LONGTOIP", function_longtoip},
    {"MASK", nullptr},  // function_mask
    {"MATCH", function_match},
    {"MATCHITEM", function_matchitem},
    {"MAXLEN", function_maxlen},
    {"METRIC_TIME", function_metric_time},
    {"MID", function_mid},
    {"MIDW", function_midw},
    {"MKDIR", function_mkdir},
    {"MKTIME", function_mktime},
    {"MSAR", function_msar},
    {"MYCHANNELS", nullptr},  // function_channels
    {"MYSERVERS", nullptr},  // function_servers
    {"NAMETOIP", function_nametoip},
    {"NOCHOPS", nullptr},  // function_nochops
    {"NOHIGHLIGHT", function_nohighlight},
    {"NOTIFY", nullptr},  // function_notify
    {"NOTIFYWINDOWS", nullptr},  // function_notifywindows
    {"NOTW", function_notw},
    {"NUMARRAYS", function_numarrays},
    {"NUMITEMS", function_numitems},
    {"NUMLINES", nullptr},  // function_numlines
    {"NUMONCHANNEL", nullptr},  // function_numonchannel
    {"NUMSORT", function_numsort},
    {"NUMWORDS", function_numwords},
    {"ONCHANNEL", nullptr},  // function_onchannel
    {"OPEN", function_open},
    {"OUTPUTINFO", function_outputinfo},
    {"PAD", function_pad},
    {"PASS", function_pass},
    {"PATTERN", function_pattern},
    {"PID", function_pid},
    {"PLEDGE", function_pledge},
    {"POP", function_pop},
    {"PPID", function_ppid},
    {"PREFIX", function_prefix},
    {"PRINTLEN", function_printlen},
    {"PUSH", function_push},
    {"QUERYWIN", nullptr},  // function_querywin
    {"QWORD", function_qword},
    {"RAND", function_rand},
    {"RANDREAD", function_randread},
    {"READ", function_read},
    {"REALPATH", function_realpath},
    {"REGCOMP", function_regcomp},
    {"REGCOMP_CS", function_regcomp_cs},
    {"REGERROR", function_regerror},
    {"REGEXEC", function_regexec},
    {"REGFREE", function_regfree},
    {"REGMATCHES", function_regmatches},
    {"REMW", function_remw},
    {"REMWS", function_remws},
    {"RENAME", function_rename},
    {"REPEAT", function_repeat},
    {"REST", function_rest},
    {"RESTW", function_restw},
    {"REVERSE", function_reverse},
    {"REVW", function_revw},
    {"RFILTER", function_rfilter},
    {"RGB", function_rgb},
    {"RIGHT", function_right},
    {"RIGHTW", function_rightw},
    {"RINDEX", function_rindex},
    {"RMATCH", function_rmatch},
    {"RMATCHITEM", function_rmatchitem},
    {"RMDIR", function_rmdir},
    {"RPATTERN", function_rpattern},
    {"RSUBSTR", function_rsubstr},
    {"SAR", function_sar},
    {"SEQUENCE_POINT", function_sequence_point},
    {"SERVERCTL", serverctl},
    {"SERVERWIN", nullptr},  // function_serverwin
    {"SERVPORTS", nullptr},  // function_servports
    {"SETITEM", function_setitem},
    {"SHIFT", function_shift},
    {"SHIFTBRACE", function_shiftbrace},
    {"SIN", function_sin},
    {"SINH", function_sinh},
    {"SORT", function_sort},
    {"SPLICE", function_splice},
    {"SPLIT", function_split},
    {"SPLITW", function_splitw},
    {"SRAND", function_srand},
    {"SSL", function_ssl},
    {"STARTUPFILE", function_startupfile},
    {"STAT", function_stat},
    {"STATUS", nullptr},  // function_status
    {"STATUS_ONEOFF", function_status_oneoff},
    {"STIME", function_stime},
    {"STRFTIME", function_strftime},
    {"STRIP", function_strip},
    {"STRIPANSI", function_stripansi},
    {"STRIPANSICODES", function_stripansicodes},
    {"STRIPC", function_stripc},
    {"STRIPCRAP", function_stripcrap},
    {"STRLEN", function_strlen},
    {"STRPTIME", function_strptime},
    {"STRTOL", function_strtol},
    {"SUBSTR", function_substr},
    {"SYMBOLCTL", symbolctl},
    {"TAGS", nullptr},  // function_tags
    {"TAN", function_tan},
    {"TANH", function_tanh},
    {"TDIFF", function_tdiff},
    {"TDIFF2", function_tdiff2},
    {"TIME", function_time},
    {"TIMERCTL", function_timerctl},
    {"TOBASE", function_tobase},
    {"TOLOWER", function_tolower},
    {"TOUPPER", function_toupper},
    {"TOW", function_tow},
    {"TR", function_translate},
    {"TRUNC", function_truncate},
    {"TTYNAME", function_ttyname},
    {"TWIDDLE", function_twiddle},
    {"UHC", nullptr},  // function_uhc
    {"UMASK", function_umask},
    {"UNAME", function_uname},
    {"UNICODE", function_unicode},
    {"UNIQ", function_uniq},
    {"UNLINK", function_unlink},
    {"UNSHIFT", function_unshift},
    {"UNSPLIT", function_unsplit},
    {"UNVEIL", function_unveil},
    {"USERHOST", nullptr},  // function_userhost
    {"USERMODE", nullptr},  // function_umode
    {"USETITEM", function_usetitem},
    {"UTIME", function_utime},
    {"UUID4", function_uuid4},
    {"VERSION", nullptr},  // function_server_version
    {"WHICH", function_which},
    {"WINCHAN", nullptr},  // function_winchan
    {"WINDOWCTL", windowctl},
    {"WORD", function_word},
    {"WORDTOINDEX", function_wordtoindex},
    {"WRITE", function_write},
    {"WRITEB", function_writeb},
    {"XDEBUG", function_xdebug},
    {"XFORM", function_xform},
    {"YN", function_yn},
    {"ZELK", nullptr},  // function_zelk
    {nullptr, nullptr},
};
// clang-format on
