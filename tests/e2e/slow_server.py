#!/usr/bin/env python3
"""A fake IRC server for one client: it welcomes the client, answers PING, and appends every
line the client sends to a file. Stopped with SIGSTOP it reads nothing, as a server that has
stopped reading; SIGCONT lets it read again.

Usage: slow_server.py PORT_FILE LINES_FILE
The port it listens on (127.0.0.1, chosen by the system) is written to PORT_FILE.
"""
import os
import socket
import sys

listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
with open(sys.argv[1] + ".new", "w") as port_file:
    port_file.write(str(listener.getsockname()[1]))
os.rename(sys.argv[1] + ".new", sys.argv[1])

client, _ = listener.accept()
welcome = [
    "001 {nick} :Welcome to the slow test server {nick}",
    "002 {nick} :Your host is irc.slow.test",
    "003 {nick} :This server was created today",
    "004 {nick} irc.slow.test slow-1 io ov",
    "005 {nick} CHANTYPES=# PREFIX=(ov)@+ :are supported by this server",
    "375 {nick} :- irc.slow.test Message of the Day -",
    "376 {nick} :End of MOTD command",
]
pending = b""
nick = None
with open(sys.argv[2], "ab", buffering=0) as lines:
    while True:
        data = client.recv(65536)
        if not data:
            break
        pending += data
        *complete, pending = pending.split(b"\r\n")
        for line in complete:
            lines.write(line + b"\n")
            words = line.split(b" ")
            if words[0] == b"NICK" and nick is None:
                nick = words[1].decode()
                text = "".join(":irc.slow.test " + w.format(nick=nick) + "\r\n" for w in welcome)
                client.sendall(text.encode())
            elif words[0] == b"PING":
                client.sendall(b":irc.slow.test PONG irc.slow.test " + b" ".join(words[1:]) + b"\r\n")
            elif words[0] == b"JOIN":
                client.sendall(b":" + nick.encode() + b"!u@h JOIN :" + words[1] + b"\r\n")
            elif words[0] == b"QUIT":
                client.sendall(b"ERROR :Closing Link: bye\r\n")
                client.close()
                sys.exit(0)
