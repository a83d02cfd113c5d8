// func_filesystem.h: the built-in functions that examine and change files and directories by
// name, search a path and expand file-name patterns. Handlers follow the function convention of
// functions.h. A file name is a quoted word (double quotes always honoured); it is expanded (a
// leading ~, an absolute canonical path) where its last element need not exist yet.
//
// Engine thread only.
#ifndef ZELK_FUNC_FILESYSTEM_H
#define ZELK_FUNC_FILESYSTEM_H

// $stat(name): 13 numbers (device, inode, octal mode, links, uid, gid, rdev, size, block size,
// blocks, atime, mtime, ctime); -1 for no name or one that cannot be expanded; "" when stat fails.
char *function_stat(char *input);
// $fexist(name): 1 when readable, else -1. $fsize(name): the size or -1. $ftime(name): the
// modification time, "" on failure.
char *function_fexist(char *input);
char *function_fsize(char *input);
char *function_ftime(char *input);
// $unlink(names), $rmdir(names), $mkdir(names): the number of names that failed.
char *function_unlink(char *input);
char *function_rmdir(char *input);
char *function_mkdir(char *input);
// $rename(old new): 0 or -1; "" when a name is missing.
char *function_rename(char *input);
// $realpath(path): the expanded absolute path, "" when it cannot be expanded.
char *function_realpath(char *input);
// $umask(mask): sets the file-creation mask (base detection: 022 is octal); the old one in decimal.
char *function_umask(char *input);
// $which(name [path]): the first match along path (default LOAD_PATH), "" when none.
char *function_which(char *input);
// $glob(patterns), $globi(patterns): the matching paths, directories with a "/", paths holding a
// blank or a double quote in double quotes; a negative code when a pattern fails.
char *function_glob(char *input);
char *function_globi(char *input);
// $chmod(name-or-refnum mode): mode in octal; 0 or -1; "" for a missing word or a refnum that
// names no handle.
char *function_chmod(char *input);

#endif
