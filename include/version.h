// version.h: the version strings of the client.
// Engine thread only, unless a declaration says otherwise.
#ifndef ZELK_VERSION_H
#define ZELK_VERSION_H

#include <cstddef>
#include <cstdint>

using u_32int_t = uint32_t;
using intmax_t = std::intmax_t;

// The client's version text, shown by the banner, -v, CTCP VERSION and panics.
extern const char irc_version[];
// The build number that goes with irc_version.
extern const unsigned long commit_id;
// The release date, YYYYMMDD.
extern const char internal_version[];
// The version as blank-separated numbers, for scripts.
extern const char useful_info[];
// The release code name.
extern const char ridiculous_version_name[];
// Who built the client, where and when.
extern const char compile_info[];

#endif
