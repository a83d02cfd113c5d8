#!/usr/bin/env python3
"""Whole-program benchmark: a fake IRC server floods real clients and times their answers.

For each client it measures, on one machine in one run:
  flood   a channel of NICKS nicks receives LINES PRIVMSG lines, then a PING; time to the PONG;
  names   a NAMES burst of NAMES_NICKS nicks for a new channel once the client is quiet again,
          then a PING; time to the PONG;
  loops   typed script loops (WHILE and FOR) of LOOP iterations, each typed as one line that
          sends a marker line before and after the loop; the same line with no iterations is
          timed too and its time taken off, so what remains is the loop's own cost;
and the client's peak resident size (VmHWM) after the flood.

Clients: zelk without a display (in tmux, standard-output mode), zelk in its window under Xvfb,
and, when installed, irssi in tmux and HexChat under Xvfb, all keeping 256 lines of scrollback.
Usage: bench/flood.py [--zelk PATH] [--lines N] [--smoke] [--only NAME,...]
"""
import argparse
import os
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

CHANNEL = "#bench"
NICK = "bench"


class FakeServer:
    """One client connection; lines read on a thread, writes from the caller."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        # Segments of an Ethernet's size, as from a real server: loopback's 64 KiB segments make
        # a receiver that reads 8 KiB at a time wait for its delayed acknowledgement in a burst.
        self.listener.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, 1460)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.lines = queue.Queue()
        self.conn = None
        self.nick = NICK
        self.sending = threading.Lock()  # the reader thread answers too

    def accept(self, timeout):
        self.listener.settimeout(timeout)
        self.conn, _ = self.listener.accept()
        self.conn.settimeout(None)
        # A burst goes out as fast as it is written: the client's delayed acknowledgements must
        # not hold the server's small writes back (Nagle), which would time the server, not it.
        self.conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=self._reader, daemon=True).start()

    def _reader(self):
        buf = b""
        while True:
            try:
                data = self.conn.recv(65536)
            except OSError:
                break
            if not data:
                break
            buf += data
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                text = line.rstrip(b"\r").decode("utf-8", "replace")
                words = text.split()
                # A channel's modes are asked for on joining: answered at once, as a real server
                # does (an unanswered command leaves the client's next line waiting for the
                # server's delayed acknowledgement, which would be timed as the client's).
                if len(words) == 2 and words[0] == "MODE" and words[1].startswith("#"):
                    self.send(":bench.server 324 %s %s +nt\r\n" % (self.nick, words[1]))
                self.lines.put(text)
        self.lines.put(None)

    def send(self, text):
        with self.sending:
            self.conn.sendall(text.encode() if isinstance(text, str) else text)

    def expect(self, predicate, timeout):
        """Returns the first line the predicate accepts; answers PINGs and CAP on the way."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no expected line from the client")
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise ConnectionError("the client closed the connection")
            words = line.split()
            if words and words[0] == "PING":
                self.send(":bench.server PONG bench.server %s\r\n" % " ".join(words[1:]))
            elif words[:2] == ["CAP", "LS"]:
                self.send(":bench.server CAP * LS :\r\n")
            elif words and words[0] == "NICK" and len(words) > 1:
                self.nick = words[1].lstrip(":")
            if predicate(line):
                return line

    def register(self, timeout=30):
        self.expect(lambda l: l.startswith("USER "), timeout)
        n = self.nick
        self.send(
            ":bench.server 001 {0} :Welcome {0}\r\n"
            ":bench.server 002 {0} :Your host is bench.server\r\n"
            ":bench.server 003 {0} :This server was created today\r\n"
            ":bench.server 004 {0} bench.server bench-1 iow ovntk\r\n"
            ":bench.server 005 {0} CHANTYPES=# PREFIX=(ov)@+ NETWORK=bench CASEMAPPING=rfc1459"
            " :are supported\r\n"
            ":bench.server 422 {0} :MOTD File is missing\r\n".format(n))

    def sync(self, token, timeout=600):
        """Sends a PING and returns the seconds until the client's PONG for it."""
        start = time.monotonic()
        self.send("PING :%s\r\n" % token)
        self.expect(lambda l: l.startswith("PONG") and token in l, timeout)
        return time.monotonic() - start

    def join(self, channel, nicks):
        lines = [":%s!u@bench.host JOIN :%s\r\n" % (self.nick, channel)]
        names = [self.nick] + nicks
        for i in range(0, len(names), 40):
            lines.append(":bench.server 353 %s = %s :%s\r\n" % (self.nick, channel,
                                                             " ".join(names[i:i + 40])))
        lines.append(":bench.server 366 %s %s :End of /NAMES list.\r\n" % (self.nick, channel))
        self.send("".join(lines))


def flood_bytes(lines, nicks):
    out = []
    for i in range(lines):
        who = nicks[i % len(nicks)]
        out.append(":%s!user@host%d.example PRIVMSG %s :flood line %d: the quick brown fox "
                   "jumps over the lazy dog\r\n" % (who, i % 97, CHANNEL, i))
    return "".join(out).encode()


def peak_rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def find_pid(name, session, timeout=20):
    """The newest process called name in the given session (a client started by a wrapper)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["pgrep", "-n", "-x", "-s", str(session), name],
                             capture_output=True, text=True).stdout
        if out.strip():
            return int(out.split()[0])
        time.sleep(0.1)
    return 0


class Client:
    """How to start, type into and stop one client."""

    def __init__(self, name, argv, env=None, tmux=False, process_name=None, user=None):
        self.name, self.argv, self.env, self.tmux = name, argv, env or {}, tmux
        self.process_name, self.user = process_name, user
        self.proc = None
        self.session = "zelkbench%d" % os.getpid()
        self.pid = 0

    def start(self):
        env = dict(os.environ)
        env.update(self.env)
        if self.tmux:
            cmd = " ".join("'%s'" % a for a in self.argv)
            envs = " ".join("%s='%s'" % kv for kv in self.env.items())
            unset = "-u DISPLAY " if "DISPLAY" not in self.env else ""
            subprocess.run(["tmux", "new-session", "-d", "-s", self.session, "-x", "120", "-y",
                            "40", "exec env %s%s %s" % (unset, envs, cmd)], check=True)
            out = subprocess.run(["tmux", "list-panes", "-t", self.session, "-F",
                                  "#{pane_pid}"], capture_output=True, text=True).stdout
            self.pid = int(out.split()[0])
        else:
            self.proc = subprocess.Popen(self.argv, env=env, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         start_new_session=True)
            self.pid = find_pid(self.process_name, self.proc.pid) or self.proc.pid

    def type(self, text):
        if self.tmux:
            subprocess.run(["tmux", "send-keys", "-t", self.session, "-l", text], check=True)
            subprocess.run(["tmux", "send-keys", "-t", self.session, "Enter"], check=True)

    def show_screen(self):
        """The terminal's last lines, on standard error (what a client said when it failed)."""
        if self.tmux:
            out = subprocess.run(["tmux", "capture-pane", "-p", "-t", self.session],
                                 capture_output=True, text=True).stdout
            lines = [l for l in out.splitlines() if l.strip()]
            sys.stderr.write("%s's screen:\n%s\n" % (self.name, "\n".join(lines[-10:])))

    def stop(self):
        if self.tmux:
            subprocess.run(["tmux", "kill-session", "-t", self.session],
                           stderr=subprocess.DEVNULL)
        if self.proc:
            try:
                os.killpg(self.proc.pid, 15)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, 9)


def run_one(server, client, args, loop_text):
    result = {"client": client.name}
    client.start()
    try:
        server.accept(30)
        server.register()
        nicks = ["user%03d" % i for i in range(args.nicks)]
        server.join(CHANNEL, nicks)
        server.sync("settled", 60)
        time.sleep(0.5)
        server.sync("settled2", 60)

        # The loops come first: a client busy with what the flood left behind (irssi is) may let
        # typed keys wait.
        if loop_text and client.tmux:
            for name, template in loop_text:
                result[name + "_us"] = time_loop(server, client, template, args.loop)

        data = flood_bytes(args.lines, nicks)
        start = time.monotonic()
        server.send(data)
        server.sync("flood-end")
        elapsed = time.monotonic() - start
        result["flood_lps"] = args.lines / elapsed
        result["rss_mb"] = peak_rss_kb(client.pid) / 1024.0

        # The burst starts from a quiet client, as the loops do: what the flood left for the
        # terminal to draw is not the burst's time.
        time.sleep(1.0)
        server.sync("settled3", 60)
        burst = ["n%05d" % i for i in range(args.names)]
        start = time.monotonic()
        server.join("#names", burst)
        server.sync("names-end")
        result["names_s"] = time.monotonic() - start

    except (TimeoutError, ConnectionError, OSError) as error:
        result["error"] = str(error)
        client.show_screen()
    finally:
        client.stop()
        server.listener.close()
    return result


marker_count = [0]


def time_typed_line(server, client, template, count):
    """Types the loop line for count iterations; seconds from its start marker to its end marker."""
    marker_count[0] += 1
    tag = "m%d" % marker_count[0]
    client.type(template.format(n=count, tag=tag))
    server.expect(lambda l: ("BENCHSTART " + tag) in l, 60)
    start = time.monotonic()
    server.expect(lambda l: ("BENCHEND " + tag) in l, 600)
    return time.monotonic() - start


def time_loop(server, client, template, count):
    """Microseconds per iteration: the loop's time less that of the same line without iterations."""
    empty = min(time_typed_line(server, client, template, 0) for _ in range(3))
    full = time_typed_line(server, client, template, count)
    return max(full - empty, 0.0) / count * 1e6


def make_clients(args, port_holder, home):
    """Builds the client list; the port is filled in per run through port_holder."""
    clients = []
    zelk = os.path.abspath(args.zelk)
    rc = os.path.join(home, "zelkrc")
    with open(rc, "w") as f:
        f.write("set scrollback 256\n")
    zenv = {"HOME": home, "LC_ALL": "C.UTF-8"}
    zargs = lambda: [zelk, "-l", rc, "-n", NICK, "127.0.0.1:%d" % port_holder[0]]
    loop = [("while", "/eval quote BENCHSTART {tag}; @ j = 0; while (j++ < {n}) {{}}; "
                      "quote BENCHEND {tag}"),
            ("for", "/eval quote BENCHSTART {tag}; for i from 1 to {n} {{}}; "
                    "quote BENCHEND {tag}")]
    clients.append(("zelk (no display, tmux)", lambda: Client("zelk-tmux", zargs(), zenv, True),
                    loop))
    if shutil.which("xvfb-run"):
        clients.append(("zelk (window, Xvfb)", lambda: Client(
            "zelk-window", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24"] + zargs(), zenv,
            process_name="zelk"), None))
    if shutil.which("irssi"):
        ihome = os.path.join(home, "irssi")
        os.makedirs(ihome, exist_ok=True)
        with open(os.path.join(ihome, "config"), "w") as f:
            f.write('settings = { "fe-common/core" = { scrollback_lines = "256"; '
                    'scrollback_time = "0"; }; '
                    'core = { real_name = "bench"; user_name = "bench"; nick = "bench"; }; };\n')
        # The markers go out at once (send_raw_now), past irssi's queue of outgoing commands.
        send = "Irssi::active_server()->send_raw_now"
        iloop = [("while", "/script exec %s('BENCHSTART {tag}'); my $j = 0; "
                           "while ($j++ < {n}) {{}} %s('BENCHEND {tag}');" % (send, send)),
                 ("for", "/script exec %s('BENCHSTART {tag}'); for my $i (1..{n}) {{}} "
                         "%s('BENCHEND {tag}');" % (send, send))]
        clients.append(("irssi (tmux)", lambda: Client(
            "irssi", ["irssi", "--home=" + ihome, "-c", "127.0.0.1", "-p",
                      str(port_holder[0]), "-n", NICK], {"HOME": home, "TERM": "screen"},
            True), iloop))
    if shutil.which("hexchat") and shutil.which("xvfb-run"):
        clients.append(("HexChat (Xvfb)", lambda: hexchat_client(home, port_holder[0]), None))
    return clients


def hexchat_client(home, port):
    cfg = os.path.join(home, "hexchat")
    os.makedirs(cfg, exist_ok=True)
    with open(os.path.join(cfg, "hexchat.conf"), "w") as f:
        f.write("irc_nick1 = bench\nirc_nick2 = bench2\nirc_user_name = bench\n"
                "text_max_lines = 256\ngui_slist_skip = 1\ngui_join_dialog = 0\n"
                "irc_who_join = 0\nirc_conf_mode = 1\n")
    argv = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "hexchat", "--cfgdir=" + cfg,
            "--url=irc://127.0.0.1:%d/" % port]
    if os.geteuid() == 0:
        # HexChat is a desktop program: it runs as an ordinary user, never as root.
        os.chmod(home, 0o777)
        for root, dirs, files in os.walk(home):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o777)
            for fn in files:
                os.chmod(os.path.join(root, fn), 0o666)
        argv = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                "env", "HOME=" + home] + argv
    return Client("hexchat", argv, {"HOME": home}, process_name="hexchat")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zelk", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                       "release", "zelk"))
    parser.add_argument("--lines", type=int, default=100000)
    parser.add_argument("--nicks", type=int, default=100)
    parser.add_argument("--names", type=int, default=10000)
    parser.add_argument("--loop", type=int, default=1000000)
    parser.add_argument("--only", default="")
    parser.add_argument("--smoke", action="store_true", help="a few thousand lines, zelk only")
    args = parser.parse_args()
    if args.smoke:
        args.lines, args.names, args.loop, args.only = 3000, 1000, 1000, "zelk"
    if not shutil.which("tmux"):
        sys.exit("flood.py: tmux is needed")

    home = tempfile.mkdtemp(prefix="zelkbench.")
    port_holder = [0]
    results = []
    for label, factory, loop in make_clients(args, port_holder, home):
        if args.only and not any(w in label for w in args.only.split(",")):
            continue
        server = FakeServer()
        port_holder[0] = server.port
        result = run_one(server, factory(), args, loop)
        result["label"] = label
        results.append(result)
        print_result(result)
    shutil.rmtree(home, ignore_errors=True)
    print_ratios(results)
    if any("error" in r for r in results if r["label"].startswith("zelk")):
        sys.exit(1)


def print_result(r):
    parts = ["%-26s" % r["label"]]
    if "flood_lps" in r:
        parts.append("flood %9.0f lines/s" % r["flood_lps"])
    if "rss_mb" in r:
        parts.append("peak RSS %6.1f MB" % r["rss_mb"])
    if "names_s" in r:
        parts.append("NAMES %7.3f s" % r["names_s"])
    for name in ("while", "for"):
        if name + "_us" in r:
            parts.append("%s %7.3f us/iter" % (name.upper(), r[name + "_us"]))
    if "error" in r:
        parts.append("ERROR: " + r["error"])
    print("  ".join(parts), flush=True)


def print_ratios(results):
    by = {r["label"]: r for r in results}
    pairs = [("zelk (no display, tmux)", "irssi (tmux)"), ("zelk (window, Xvfb)", "HexChat (Xvfb)")]
    for mine, theirs in pairs:
        a, b = by.get(mine), by.get(theirs)
        if not a or not b or "flood_lps" not in a or "flood_lps" not in b:
            continue
        line = "%s / %s: flood x%.2f" % (mine, theirs, a["flood_lps"] / b["flood_lps"])
        if "names_s" in a and "names_s" in b:
            line += ", NAMES time x%.2f" % (a["names_s"] / b["names_s"])
        for name in ("while", "for"):
            key = name + "_us"
            if a.get(key) and b.get(key):
                line += ", %s time x%.2f" % (name.upper(), a[key] / b[key])
        if a.get("rss_mb") and b.get("rss_mb"):
            line += ", peak RSS x%.2f" % (a["rss_mb"] / b["rss_mb"])
        print(line)


if __name__ == "__main__":
    main()
