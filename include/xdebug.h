// xdebug.h: the debug and behaviour switches. `x_debug` is one 32-bit set of switches that code
// everywhere tests; the XDEBUG command turns them on and off by name (optionally only for the run
// of a block), and $xdebug() reports them. Writing trace lines to a file is the debug log's
// (debuglog.h); what each switch changes is up to the module that tests it.
//
// Engine thread only.
#ifndef ZELK_XDEBUG_H
#define ZELK_XDEBUG_H

#include <cstdint>

// The switches; 0 at start.
extern uint32_t x_debug;

// The bits of the named XDEBUG options, for the modules that test them.
inline constexpr uint32_t kXdebugLocalVars = 0x1;
inline constexpr uint32_t kXdebugCtcps = 0x4;
inline constexpr uint32_t kXdebugDccSearch = 0x8;
inline constexpr uint32_t kXdebugOutbound = 0x10;
inline constexpr uint32_t kXdebugInbound = 0x20;
inline constexpr uint32_t kXdebugDccXmit = 0x40;
inline constexpr uint32_t kXdebugWaits = 0x80;
inline constexpr uint32_t kXdebugServerConnect = 0x200;
inline constexpr uint32_t kXdebugCrash = 0x400;
inline constexpr uint32_t kXdebugNoColor = 0x800;
inline constexpr uint32_t kXdebugNotify = 0x1000;
inline constexpr uint32_t kXdebugRegex = 0x2000;
inline constexpr uint32_t kXdebugRegexDebug = 0x4000;
inline constexpr uint32_t kXdebugBrokenClock = 0x8000;
inline constexpr uint32_t kXdebugChannels = 0x10000;
inline constexpr uint32_t kXdebugUnknown = 0x20000;
inline constexpr uint32_t kXdebugSequencePoints = 0x40000;
inline constexpr uint32_t kXdebugNewMathDebug = 0x100000;
inline constexpr uint32_t kXdebugExtractw = 0x400000;
inline constexpr uint32_t kXdebugSlashHack = 0x800000;
inline constexpr uint32_t kXdebugSsl = 0x1000000;
inline constexpr uint32_t kXdebugLastlog = 0x2000000;
inline constexpr uint32_t kXdebugExtractwDebug = 0x4000000;
inline constexpr uint32_t kXdebugMessageFrom = 0x8000000;
inline constexpr uint32_t kXdebugWhoQueue = 0x10000000;
inline constexpr uint32_t kXdebugUnicode = 0x20000000;
inline constexpr uint32_t kXdebugDword = 0x40000000;
inline constexpr uint32_t kXdebugRecode = 0x80000000;

// The XDEBUG command: XDEBUG [-|+]NAME ... [{ block }]. Each word switches on (or, after '-',
// off) the first option whose name it begins; with a block, the switches hold only while the
// block runs. Unknown names and a missing argument are reported with say; never fails otherwise.
// Requires: args writable (words are cut off it in place); subargs may be null.
void xdebugcmd(const char *command, char *args, const char *subargs);

// $xdebug(patterns): +NAME or -NAME for every option (ALL left out) that matches each pattern
// word (all of them when there is none), joined by blanks. Returns a new string the caller frees
// with new_free; never null. Requires: input writable or null.
char *function_xdebug(char *input);

#endif
