// channels.h: the channels the client has joined, one record per (server, channel), each with its
// nick list (op, half-op and voice status from the server's PREFIX, user@host when known), its
// mode letters, key and limit as parsed with the server's CHANMODES, and our own status there.
//
// Which window shows a channel is channel_windows.h's (it works on the binding fields of the
// record); the inbound handlers (events.h, numerics.h) feed the records; scripts, the status bar
// and the message router read them through the functions below.
//
// Engine thread only.
#ifndef ZELK_CHANNELS_H
#define ZELK_CHANNELS_H

#include <sys/time.h>

#include <cstdint>

struct nick_stru {
  char *nick;          // without status prefixes
  char *userhost;      // null until known
  int16_t suspicious;  // 1 = the server may have cut the nick short (NAMES)
  int16_t chanop;      // 1, 0, -1 unknown
  int16_t voice;       // 1, 0, -1 unknown
  int16_t half_assed;  // half-op: 1, 0, -1 unknown
};

struct ChannelNicks;  // the sorted nick list, private to channels.cc

// One joined channel. Shared with channel_windows.cc only; everyone else uses the functions.
struct Channel {
  Channel *next, *prev;  // channel_list, newest first
  char *name;
  int server;         // -2 after destruction
  int window;         // internal window refnum; -1 = none
  int current_stamp;  // from current_channel_counter when last made its window's current one
  int claimable;      // 1 only while CHANNEL_CLAIM runs for it
  int claimed_by;     // window that claimed it during CHANNEL_CLAIM; -1 = none
  int syncing;        // 1 until channel_not_waiting
  ChannelNicks *nicks;
  char modes[56];     // sorted mode letters, at most 54
  int limit;          // 0 = none
  char *key;          // null = none
  char *mode_string;  // null until the first mode report
  char am_op, am_voiced, am_halfop;
  struct timeval join_time;
};

extern Channel *channel_list;
extern int current_channel_counter;

// ---- Records ------------------------------------------------------------------------------------

// The record of the channel on the server (-2: the primary server); null, "" or "*" is the current
// window's current channel. Null when none. Borrowed.
Channel *find_channel(const char *name, int server);
// Joins: creates the record (replacing one of the same name) and binds it to a window.
void add_channel(const char *name, int server);
// Raises CHANNEL_LOST and removes the channel of the server; a null channel removes every channel
// of every server without hooks. Refreshes the windows.
void remove_channel(const char *channel, int server);
// CHANNEL_LOST and removal for each channel of the server (nothing for -2), then the window check.
void destroy_server_channels(int server);
// 1 when the record exists.
int im_on_channel(const char *channel, int server);

// ---- Nick lists ---------------------------------------------------------------------------------

// Adds a nick from NAMES or JOIN, its status prefixes (from PREFIX) stripped and read; replaces a
// record of the same nick. Nothing for an unknown channel or an empty nick.
void add_to_channel(const char *channel, const char *nick, int server, int suspicious, int oper,
                    int voice, int ha);
// Stores the nick's user@host, repairing a nick the server cut short, else adding the nick.
void add_userhost_to_channel(const char *channel, const char *nick, int server, const char *uh);
// Removes the nick from the channel, or from every channel of the server for a null channel.
void remove_from_channel(const char *channel, const char *nick, int server);
// Renames old to new in every channel of the server, taking the user@host of the current line.
void rename_nick(const char *old_nick, const char *new_nick, int server);
// On from_server: 1 when listed (is_on_channel), else the status value (0 when not listed).
int is_on_channel(const char *channel, const char *nick);
int is_chanop(const char *channel, const char *nick);
int is_chanvoice(const char *channel, const char *nick);
int is_halfop(const char *channel, const char *nick);
// The number of nicks; 0 for an unknown channel.
int number_on_channel(const char *channel, int server);
// New blank-separated lists (the caller frees them with new_free). create_nick_list: null for an
// unknown channel or an empty list; the chops lists and scan_channel: "" when none.
char *create_nick_list(const char *channel, int server);
char *create_chops_list(const char *channel, int server);
char *create_nochops_list(const char *channel, int server);
char *scan_channel(const char *channel);
// New list of from_server's channels holding the nick; null when none.
char *channels_with_nick(const char *nick);
// The first channel of the server holding the nick (borrowed); null when none.
const char *what_channel(const char *nick, int server);
// Steps through from_server's channels holding the nick: init 1 starts from the head. Borrowed
// name, null at the end.
const char *walk_channels(int init, const char *nick);
// The nick's user@host from the channel, else from any channel of the server (borrowed); null
// when unknown or for server -2. channel may be null.
const char *fetch_userhost(int server, const char *channel, const char *nick);
// New list of the server's channel names; "" when none or server < 0.
char *create_channel_list(int server);

// ---- Modes --------------------------------------------------------------------------------------

// Our own status on the channel; 0 when unknown.
int get_channel_oper(const char *channel, int server);
int get_channel_voice(const char *channel, int server);
int get_channel_halfop(const char *channel, int server);
// The limit; -1 for an unknown channel.
int get_channel_limit(const char *channel, int server);
// The key (borrowed); "" when none or unknown.
const char *get_channel_key(const char *channel, int server);
// The mode text (borrowed; null before the first report); "" for an unknown channel.
const char *get_channel_mode(const char *channel, int server);
// 1 when the modes hold p or s / n / a, else 0 (also for an unknown channel).
int is_channel_private(const char *channel, int server);
int is_channel_nomsgs(const char *channel, int server);
int is_channel_anonymous(const char *channel, int server);
// The channel name as it is to be shown (the name itself, borrowed).
const char *check_channel_type(const char *name);
// Applies a MODE change ("+ov-k nick nick key") to the channel on from_server, then the status
// bars are updated. Nothing for an unknown channel.
void update_channel_mode(const char *channel, const char *modes);
// The class of a mode letter on from_server: 1 sign, 2 status (PREFIX), 3-6 CHANMODES groups A-D,
// 0 unknown.
int chanmodetype(char letter);

// Non-zero when the name has the form of a channel name on the current server (parse.cc).
int is_channel(const char *name);

// ---- Synchronisation and listing ----------------------------------------------------------------

// 1 while the channel is synchronising, else 0.
int channel_is_syncing(const char *channel, int server);
// Ends the synchronisation and raises CHANNEL_SYNC.
void channel_not_waiting(const char *channel, int server);
// The listing of the channel command without arguments.
void list_channels();

// The window bindings of the records, which many callers of this header use as well.
#include "channel_windows.h"

#endif
