// The version strings of this build.
#include "version.h"

#include "build_info.h"

// Defines the constant strings and the commit number that name this build, the last string from a
// macro.
const char irc_version[] = "ZELK5-3.0.3";
const unsigned long commit_id = 2170;
const char internal_version[] = "20250227";
const char useful_info[] = "zelk5 3 0 3";
const char ridiculous_version_name[] = "Hearthstone";
const char compile_info[] = ZELK_INFO_COMPILE_LINE;
