#!/usr/bin/env python3
"""The client's memory stays flat over long runs, in its plain standard-output mode against a
fake server. Each check runs a warm-up round, takes the resident size, runs a longer round of the
same work and takes it again: what grows with the work grows without end in a long session.

  lines     PRIVMSG floods in a channel
  channels  channels of 51 nicks joined and parted
  exec      a child process whose output is shown

Sizes are compared, never times. The sanitizers' quarantine of freed blocks is kept small, so
that it does not count as growth.
Usage: steady_memory.py PATH_TO_ZELK {lines|channels|exec}
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

NICK = "tester"
DEADLINE = 120  # seconds for one round, however loaded the machine


def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    sys.exit(1)


class FakeServer:
    """One client connection: lines read on a thread, which answers WHO and MODE at once."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.conn = None
        self.pongs = set()
        self.changed = threading.Condition()
        self.sending = threading.Lock()

    def accept(self):
        self.listener.settimeout(DEADLINE)
        self.conn, _ = self.listener.accept()
        self.conn.settimeout(None)
        self.registered = threading.Event()
        threading.Thread(target=self.read, daemon=True).start()
        if not self.registered.wait(DEADLINE):
            fail("the client did not register")
        self.send(":fake.test 001 %s :Welcome\r\n:fake.test 422 %s :No MOTD\r\n" % (NICK, NICK))

    def send(self, text):
        with self.sending:
            self.conn.sendall(text.encode() if isinstance(text, str) else text)

    def read(self):
        partial = b""
        while True:
            try:
                data = self.conn.recv(65536)
            except OSError:  # the client was killed
                break
            if not data:
                break
            partial += data
            *lines, partial = partial.split(b"\n")
            for raw in lines:
                line = raw.rstrip(b"\r").decode(errors="replace")
                words = line.split()
                if not words:
                    continue
                if words[0] == "USER":
                    self.registered.set()
                elif words[0] == "WHO" and len(words) > 1:
                    self.send(":fake.test 315 %s %s :End of WHO list\r\n" % (NICK, words[1]))
                elif words[0] == "MODE" and len(words) == 2 and words[1].startswith("#"):
                    self.send(":fake.test 324 %s %s +nt\r\n" % (NICK, words[1]))
                elif words[0] == "PONG":
                    with self.changed:
                        self.pongs.add(words[-1].lstrip(":"))
                        self.changed.notify_all()

    def sync(self, mark):
        """Waits until the client has taken everything sent before (its PONG to our PING)."""
        self.send("PING :%s\r\n" % mark)
        with self.changed:
            if not self.changed.wait_for(lambda: mark in self.pongs, DEADLINE):
                fail("no PONG for %s within %d s" % (mark, DEADLINE))


class Client:
    """zelk without a display: typed lines on a pipe, its standard output read on a thread."""

    def __init__(self, zelk, port, home):
        env = dict(os.environ, HOME=home, ASAN_OPTIONS="detect_leaks=0:quarantine_size_mb=1:"
                   "thread_local_quarantine_size_kb=64")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.proc = subprocess.Popen([zelk, "-q", NICK, "127.0.0.1:%d" % port], cwd=home,
                                     env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.tail = b""
        self.marks = set()
        self.changed = threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        while True:
            data = self.proc.stdout.read1(1 << 16)
            if not data:
                break
            with self.changed:
                self.tail = (self.tail + data)[-4096:]
                for word in self.tail.split():
                    if word.startswith(b"MARK-"):
                        self.marks.add(word.decode())
                self.changed.notify_all()

    def type(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def wait_for_mark(self, mark):
        with self.changed:
            if not self.changed.wait_for(lambda: mark in self.marks, DEADLINE):
                fail("%s was not shown within %d s" % (mark, DEADLINE))

    def rss_kb(self):
        with open("/proc/%d/status" % self.proc.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        fail("no VmRSS")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def flood(server, client, lines, round_no):
    chunk = "".join(":bob!b@h PRIVMSG #f :round %d line %d of the quick brown fox\r\n"
                    % (round_no, i) for i in range(1000))
    for _ in range(lines // 1000):
        server.send(chunk)
    server.sync("flood-%d" % round_no)


def lines_check(server, client):
    server.send(":%s!t@h JOIN :#f\r\n:fake.test 353 %s = #f :%s bob\r\n"
                ":fake.test 366 %s #f :End of NAMES list.\r\n" % (NICK, NICK, NICK, NICK))
    flood(server, client, 40000, 1)
    before = client.rss_kb()
    flood(server, client, 150000, 2)
    return before, client.rss_kb()


def channels_round(server, count, round_no):
    nicks = " ".join("n%dx%d" % (round_no, i) for i in range(50))
    for i in range(count):
        channel = "#r%dc%d" % (round_no, i)
        server.send(":%s!t@h JOIN :%s\r\n:fake.test 353 %s = %s :%s %s\r\n"
                    ":fake.test 366 %s %s :End of NAMES list.\r\n"
                    % (NICK, channel, NICK, channel, NICK, nicks, NICK, channel))
    server.sync("joined-%d" % round_no)
    for i in range(count):
        server.send(":%s!t@h PART #r%dc%d :bye\r\n" % (NICK, round_no, i))
    server.sync("parted-%d" % round_no)


def channels_check(server, client):
    channels_round(server, 1000, 1)
    before = client.rss_kb()
    for round_no in (2, 3, 4):
        channels_round(server, 1000, round_no)
    return before, client.rss_kb()


def exec_check(server, client, home):
    writer = os.path.join(home, "writer.sh")
    with open(writer, "w") as script:
        # Lines of 1000 bytes, then the mark.
        script.write("head -c \"$1\" /dev/zero | tr '\\000' x | fold -w 999\necho\necho \"$2\"\n")
    client.type("/exec sh %s 10000000 MARK-1" % writer)
    client.wait_for_mark("MARK-1")
    before = client.rss_kb()
    client.type("/exec sh %s 100000000 MARK-2" % writer)
    client.wait_for_mark("MARK-2")
    return before, client.rss_kb()


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("lines", "channels", "exec"):
        fail(__doc__)
    zelk, check = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="zelk-memory-") as home:
        server = FakeServer()
        client = Client(zelk, server.port, home)
        try:
            server.accept()
            server.sync("registered")
            if check == "lines":
                before, after = lines_check(server, client)
            elif check == "channels":
                before, after = channels_check(server, client)
            else:
                before, after = exec_check(server, client, home)
        finally:
            client.stop()
    growth = after - before
    print("%s: resident %d kB after the warm-up, %d kB after the long round (%+d kB)"
          % (check, before, after, growth), flush=True)
    # Generous: the allocator's own caches settle in steps; a leak of a few dozen bytes per line,
    # channel or nick of the long round would pass this by far (150,000 lines, 3,000 channels of
    # 51 nicks, 100,000 lines of output).
    if growth > 8 * 1024:
        fail("the resident size grew by %d kB" % growth)


if __name__ == "__main__":
    main()
