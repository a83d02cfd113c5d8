// The version strings of this build.
#include "version.h"

const char irc_version[] = "ZELK5-3.0.3";
const unsigned long commit_id = 2170;
const char internal_version[] = "20250227";
const char useful_info[] = "zelk5 3 0 3";
const char ridiculous_version_name[] = "Hearthstone";
const char compile_info[] = "Compiled on " __DATE__ " at " __TIME__;
