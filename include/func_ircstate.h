// func_ircstate.h: the built-in functions that ask about the servers and the user's state on
// them: open and registered servers, user modes, away state, ports, TLS, the user@host of nicks,
// the message being handled (its tags, its sender) and the client's fixed facts. They read the
// records of server.h and channels.h and change nothing.
//
// An optional server argument: empty text is from_server, otherwise an integer refnum, -1 also
// standing for from_server; a refnum below 0 or not below the size of the server list is bad.
// Handlers follow the function convention of functions.h. Engine thread only.
#ifndef ZELK_FUNC_IRCSTATE_H
#define ZELK_FUNC_IRCSTATE_H

// The answer for a nick whose user@host is not known.
extern const char unknown_userhost[];

// $myservers(): the names of the open servers; $myservers(any word): the refnums of the
// registered ones.
char *function_servers(char *input);
// $isconnected(server): 1 while the server is registered (SYNCING or ACTIVE), else 0.
char *function_isconnected(char *input);
// $isaway(server): 1 when the server holds an away message for us, else 0.
char *function_isaway(char *input);
// $usermode(server): our user modes there; "" for a bad refnum.
char *function_umode(char *input);
// $servports(server): "PORT LOCALPORT"; "" for a bad refnum.
char *function_servports(char *input);
// $isencrypted(server): 1 when the connection runs over TLS, else 0.
char *function_isencrypted(char *input);
// $cipher(server): the TLS cipher's name; "" without TLS or for a bad refnum.
char *function_cipher(char *input);
// $version(): "2.8". $zelk(): 1.
char *function_server_version(char *input);
char *function_zelk(char *input);
// $tags(): the message tags of the line being handled, "" when none.
char *function_tags(char *input);
// $notify([on|off] [serv N]): the notify nicks of a server (from_server unless "serv" names
// one), only those online or offline when asked; "" when "serv" has no word after it.
char *function_notify(char *input);
// $encryptparm(target): the name, key and program of the message-encryption entry that outgoing
// text to target uses on from_server; "" when none.
char *function_encryptparm(char *input);
// $userhost(): the sender's user@host of the line being handled; $userhost(words): for each
// word, the user@host of that nick, looked up first on the last channel named among the words.
char *function_userhost(char *input);

#endif
