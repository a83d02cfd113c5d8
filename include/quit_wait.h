// quit_wait.h: the connections of closed sessions that were sent QUIT. A server still reading what
// came before the QUIT would lose it, and show the other users a broken connection instead of the
// quit reason, if the client closed at once; so the descriptor stays open until the server
// answers with ERROR or closes, for kQuitWaitSeconds at most. What arrives meanwhile is dropped.
// The server record itself is closed already and may connect again at once.
//
// Engine thread only.
#ifndef ZELK_QUIT_WAIT_H
#define ZELK_QUIT_WAIT_H

inline constexpr double kQuitWaitSeconds = 3;

// Takes over the registered descriptor of a server that was just sent QUIT; a timer closes it
// when its time is up.
void quit_wait_add(int des);
// The read callback's work for a descriptor taken over: drops its lines, and closes it at an
// ERROR line or when the server closes. False, with nothing done, for any other descriptor.
bool quit_wait_read(int des);
// How many descriptors still wait.
int quit_wait_count();
// At exit: waits at most `seconds` for the servers still open to close (the main loop runs no
// more), then closes every descriptor left.
void quit_wait_finish(double seconds);

#endif
