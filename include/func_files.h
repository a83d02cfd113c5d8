// func_files.h: the built-in functions over script file handles (file_handles.h): opening,
// reading and writing lines and bytes, positioning, closing, truncating a file by name, and a
// program on three pipes. Handlers follow the function convention of functions.h; every one
// gives "" for an empty argument text.
//
// Engine thread only.
#ifndef ZELK_FUNC_FILES_H
#define ZELK_FUNC_FILES_H

// $open(path mode): mode R reads (an executable file is refused), W appends, any other word is an
// fopen mode. The refnum or -1; "" when a word is missing.
char *function_open(char *input);
// $read(refnum [count]): the next line, or up to count bytes CTCP-quoted; "" for a count below 0.
char *function_read(char *input);
// $write(target text) and $writeb(target bytes): target is N (a handle), WN (window N's log, W-1
// the session log) or LN (refused, -1). What was written, or -1; "" for a word that is no target.
char *function_write(char *input);
char *function_writeb(char *input);
// $close(), $eof(), $ferror(), $frewind(), $ftell(), $isfilevalid() of a refnum.
char *function_close(char *input);
char *function_eof(char *input);
char *function_error(char *input);
char *function_rewind(char *input);
char *function_tell(char *input);
char *function_isfilevalid(char *input);
// $fseek(refnum offset SET|CUR|END) and $fskip(refnum [count]).
char *function_seek(char *input);
char *function_skip(char *input);
// $ftruncate(length path): "" on success, else the system's reason.
char *function_ftruncate(char *input);
// $exec(program args...): the refnums of its standard input, output and error, or "".
char *function_exec(char *input);

#endif
