// The incoming line parser.
#include "parse.h"

int inbound_line_mangler = 0;
