// channels.h: the joined channels of each server and their nick lists.
//
// So far only the entry point that the exit routine calls exists.
// Engine thread only.
#ifndef ZELK_CHANNELS_H
#define ZELK_CHANNELS_H

// Removes the channel of the server; a null channel removes every channel of every server.
void remove_channel(const char *channel, int server);

#endif
