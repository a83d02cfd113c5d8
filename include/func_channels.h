// func_channels.h: the built-in functions that ask about joined channels: membership, member
// lists, operator, half-operator and voice flags, modes, keys, limits, synchronisation, and the
// channels of a server. They read the records of channels.h on from_server (unless an argument
// names another server) and change nothing. A channel word that is missing, empty or "*" is the
// current window's channel. Handlers follow the function convention of functions.h.
//
// Engine thread only.
#ifndef ZELK_FUNC_CHANNELS_H
#define ZELK_FUNC_CHANNELS_H

// $ischannel(word): 1 when word has the form of a channel name on the current server, else 0.
char *function_ischannel(char *input);
// $ischanop(nick channel), $ischanvoice(nick channel), $ishalfop(nick channel): the nick's flag
// there (1, 0, or -1 when unknown); 0 when the channel or nick is absent. The voice and half-op
// forms give "" for an empty argument text.
char *function_ischanop(char *input);
char *function_ischanvoice(char *input);
char *function_ishalfop(char *input);
// $channel(channel): each member as two status characters and the nick ("@+nick", ".?nick"...).
char *function_channel(char *input);
// $onchannel(channel): the member nicks; $onchannel(nick channel): 1 or 0 (also $chanusers()).
char *function_onchannel(char *input);
// $numonchannel(channel): the number of members, 0 when not joined.
char *function_numonchannel(char *input);
// $chops(channel) / $nochops(channel): the nicks with / without the operator flag.
char *function_chops(char *input);
char *function_nochops(char *input);
// $chanmode(channels), $key(channels), $chanlimit(channels): one answer per channel ("*" for no
// modes or no key, -1 for the limit of a channel not joined).
char *function_channelmode(char *input);
char *function_key(char *input);
char *function_channellimit(char *input);
// $chankey(server channel): the key of the channel on that server, "" when none.
char *function_chankey(char *input);
// $chansyncing(channel server-description): 1 while the channel is still synchronising.
char *function_channelsyncing(char *input);
// $mychannels(server or window): the joined channels of a server, in channel-list order.
char *function_channels(char *input);

#endif
