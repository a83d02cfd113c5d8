// channels.h: the joined channels of each server and their nick lists.
//
// So far only the entry point that the exit routine calls exists.
// Engine thread only.
#ifndef ZELK_CHANNELS_H
#define ZELK_CHANNELS_H

// Removes the channel of the server; a null channel removes every channel of every server.
void remove_channel(const char *channel, int server);
// Gives the channels bound to the window to other windows of its server (the window is going
// away or changing server).
void reassign_window_channels(int window);
// Non-zero when the name has the form of a channel name on the current server.
int is_channel(const char *name);
// The window the channel of the server is bound to; -1 when no such channel is joined.
int get_channel_window(const char *channel, int server);
// For the status bar. The channel's mode text (borrowed; may be null); "" for an unknown channel.
const char *get_channel_mode(const char *channel, int server);
// 1 when the channel's modes hold p or s, else 0 (also for an unknown channel).
int is_channel_private(const char *channel, int server);
// 1 when we are operator, half-operator or voiced on the channel, else 0 (unknown channel: 0).
int get_channel_oper(const char *channel, int server);
int get_channel_halfop(const char *channel, int server);
int get_channel_voice(const char *channel, int server);
// The channel name as it is to be shown (the name itself, borrowed).
const char *check_channel_type(const char *name);

#endif
