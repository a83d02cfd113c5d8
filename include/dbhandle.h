// dbhandle.h: the database handles that scripts open.
//
// So far only the entry point that the exit routine calls exists.
// Engine thread only.
#ifndef ZELK_DBHANDLE_H
#define ZELK_DBHANDLE_H

// Closes every open database handle (the exit routine).
void close_all_dbms();

#endif
