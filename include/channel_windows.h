// channel_windows.h: which window shows each joined channel. Every channel is bound to one window
// of its server, and a window's current channel is its bound channel made current most recently.
// This module picks the window of a new channel (with CHANNEL_CLAIM, through which a script may
// take it), moves channels between windows, rotates the current channel, raises SWITCH_CHANNELS
// when a window's current channel changes, and checks the bindings once per main-loop pass.
//
// The records are channels.h's; windows and their refnums window.h's. Window arguments are
// refnums as window.h takes them (0 = the current window).
//
// Engine thread only.
#ifndef ZELK_CHANNEL_WINDOWS_H
#define ZELK_CHANNEL_WINDOWS_H

#include <cstdint>

// The window's current channel on the server (borrowed); null when none or when server is -1.
const char *window_current_channel(int window, int server);
// 1 when the channel is known, bound to a window and is that window's current channel.
int is_current_channel(const char *channel, int server);
// New blank-separated list of the server's channels bound to the window (caller frees); null when
// none.
char *window_all_channels(int window, int server);
// The internal refnum of the bound window; -1 when the channel is unknown or unbound.
int get_channel_window(const char *channel, int server);
// Binds the channel (looked up on the window's server) to the window, as its current channel when
// as_current. A null channel panics.
void set_channel_window(const char *channel, int server, int window, int as_current);
// Moves the channel from old_window (0 or less: wherever it is) to new_window.
void move_channel_to_window(const char *channel, int server, int old_window, int new_window);
// The window is going away: its channels go to other windows of its server.
void reassign_window_channels(int window);
// Every channel bound to old_window is bound to new_window (stamps unchanged).
void channels_merge_windows(int old_window, int new_window);
// During CHANNEL_CLAIM: the window claims the channel. 0, or -1 when no such channel is claimable.
int window_claims_channel(int window, int server, const char *channel);
// Key function: makes the least recently current channel of the current window current.
void switch_channels(uint32_t key, char *string);
// A join failed: the windows are updated.
void cant_join_channel(const char *channel, int server);
// The consistency pass: binds unbound channels, drops the channels of servers without windows,
// panics on bindings that cannot be.
void channel_check_windows();

// Internal to the channel modules: picks and binds the window of a newly created channel;
// `window` is the window of the record it replaced (-1 when none).
void channel_bind_new(const char *channel, int server, int window);

#endif
