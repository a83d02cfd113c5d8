// Database handles.
#include "dbhandle.h"

// No database handle is ever opened yet.
void close_all_dbms() {}
