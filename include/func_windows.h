// func_windows.h: the built-in functions that relate windows to channels, queries, servers and
// message levels, and that ask the display about geometry, status lines, line breaking and the
// terminal. They only read the window layer (window.h) and the channel bindings
// (channel_windows.h). Windows are reported by their user refnum and visited in the order of
// traverse_all_windows2. Handlers follow the function convention of functions.h.
//
// Engine thread only.
#ifndef ZELK_FUNC_WINDOWS_H
#define ZELK_FUNC_WINDOWS_H

// $winchan(): the current window's channel; $winchan(#chan [server]): the refnum of the window
// the channel is bound to, -1 when none; $winchan(window): that window's channel (also
// $chanwin()).
char *function_winchan(char *input);
// $querywin(nick [server]): the first window whose current query is nick; -1 when none.
char *function_querywin(char *input);
// $iscurchan(#chan): 1 when a window of the current server has it as its current channel.
char *function_iscurchan(char *input);
// $currchans([server]): "\"SERVER CHANNEL\"" for each window with a current channel.
char *function_currchans(char *input);
// $notifywindows(): the hidden windows that have announced new output.
char *function_notifywindows(char *input);
// $serverwin([server]): the server's most recently current window; -1 when it has none.
char *function_serverwin(char *input);
// $levelwindow(server levels): the first window showing one of the levels on the server (DCC on
// any server); -1 when none.
char *function_levelwindow(char *input);
// $geom([window]): "COLUMNS LINES" of the window's screen; "" when no window matches.
char *function_geom(char *input);
// $status(window line): the text of that status line of the window; "" when none.
char *function_status(char *input);
// $numlines(width text): how many display lines the text takes at that width; "" for a width
// below 1.
char *function_numlines(char *input);
// $isdisplaying(): 1 while say and put_it output is shown, else 0.
char *function_isdisplaying(char *input);
// $getcap(TERM name [query output]): the terminal's capability; "" for an unknown one.
char *function_getcap(char *input);

#endif
