#!/usr/bin/env python3
"""Whole-program benchmark: a fake IRC server floods real clients and times their answers.

For each client it measures, on one machine in one run:
  flood     a channel of NICKS nicks receives LINES PRIVMSG lines, then a PING; time to the PONG,
            the client's CPU seconds (from /proc, all its threads) until it is quiet again, and
            apart from them those of its terminal (the tmux server) or its display (Xvfb);
  names     a NAMES burst of NAMES nicks for a new channel, then a PING; time to the PONG;
  channels  CHANNELS channels joined in one burst (a JOIN and a short NAMES each), then a PING;
  loops     typed script loops (WHILE and FOR) of LOOP iterations, each typed as one line that
            sends a marker line before and after the loop; the same line with no iterations is
            timed too and its time taken off, so what remains is the loop's own cost;
and the client's peak resident size (VmHWM) after the flood, after the bursts and after the loops.

Clients: zelk without a display (in tmux, standard-output mode), zelk in its window under Xvfb,
and, when installed, irssi in tmux and HexChat under Xvfb, all keeping 256 lines of scrollback,
each peer at its fastest settings that do the same work (said in the output); and the floor, a
C reader (bench/floor_reader.c) that only splits lines, answers PING and writes each line to a
tmux pane: what the terminal takes. ROUNDS rounds run the clients in turn; the median is shown.
Usage: bench/flood.py [--zelk PATH] [--lines N] [--rounds N] [--smoke] [--only NAME,...]
"""
import argparse
import os
import statistics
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


def channels_bytes(nick, count):
    out = []
    for i in range(count):
        channel = "#chan%04d" % i
        out.append(":%s!u@bench.host JOIN :%s\r\n"
                   ":bench.server 353 %s = %s :%s user%03d @op%03d\r\n"
                   ":bench.server 366 %s %s :End of /NAMES list.\r\n"
                   % (nick, channel, nick, channel, nick, i % 100, i % 100, nick, channel))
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


TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User and system time of the process, all its threads, in seconds (0 when it is gone)."""
    if not pid:
        return 0.0
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / TICKS


def cpu_until_quiet(pids, limit=10.0):
    """Waits until none of the processes used CPU for a quarter of a second (at most limit s)."""
    deadline = time.monotonic() + limit
    last = [cpu_seconds(p) for p in pids]
    while time.monotonic() < deadline:
        time.sleep(0.25)
        now = [cpu_seconds(p) for p in pids]
        if now == last:
            break
        last = now
    return last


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
    """How to start, type into and stop one client. A client in tmux runs on a tmux server of
    its own (its CPU is the terminal's); one under Xvfb has the display's CPU apart."""

    started = 0

    def __init__(self, name, argv, env=None, tmux=False, process_name=None, show=None):
        self.name, self.argv, self.env, self.tmux = name, argv, env or {}, tmux
        self.process_name = process_name
        self.show = show  # typed once the channel is joined, to have it shown
        self.proc = None
        # A tmux server of its own for each start: a server just told to stop may still hold
        # the last one's socket.
        Client.started += 1
        self.socket = "zelkbench%d-%d" % (os.getpid(), Client.started)
        self.pid = 0
        self.helper_pid = 0  # the tmux server or Xvfb

    def tmux_command(self, *words):
        return ["tmux", "-L", self.socket] + list(words)

    def start(self):
        env = dict(os.environ)
        env.update(self.env)
        if self.tmux:
            cmd = " ".join("'%s'" % a for a in self.argv)
            envs = " ".join("%s='%s'" % kv for kv in self.env.items())
            unset = "-u DISPLAY " if "DISPLAY" not in self.env else ""
            subprocess.run(self.tmux_command("-f", "/dev/null", "new-session", "-d", "-s",
                                             "bench", "-x", "120", "-y", "40",
                                             "exec env %s%s %s" % (unset, envs, cmd)),
                           check=True)
            out = subprocess.run(self.tmux_command("list-panes", "-t", "bench", "-F",
                                                   "#{pane_pid} #{pid}"),
                                 capture_output=True, text=True).stdout.split()
            self.pid, self.helper_pid = int(out[0]), int(out[1])
        else:
            self.proc = subprocess.Popen(self.argv, env=env, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         start_new_session=True)
            self.pid = find_pid(self.process_name, self.proc.pid) or self.proc.pid
            self.helper_pid = find_pid("Xvfb", self.proc.pid, 5)

    def cpu(self):
        """The client's and its terminal's or display's CPU seconds, once both are quiet."""
        return cpu_until_quiet([self.pid, self.helper_pid])

    def type(self, text):
        if self.tmux:
            subprocess.run(self.tmux_command("send-keys", "-t", "bench", "-l", text), check=True)
            subprocess.run(self.tmux_command("send-keys", "-t", "bench", "Enter"), check=True)

    def show_screen(self):
        """The terminal's last lines, on standard error (what a client said when it failed)."""
        if self.tmux:
            out = subprocess.run(self.tmux_command("capture-pane", "-p", "-t", "bench"),
                                 capture_output=True, text=True).stdout
            lines = [l for l in out.splitlines() if l.strip()]
            sys.stderr.write("%s's screen:\n%s\n" % (self.name, "\n".join(lines[-10:])))

    def stop(self):
        if self.tmux:
            subprocess.run(self.tmux_command("kill-server"), stderr=subprocess.DEVNULL)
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
        if client.show:
            client.type(client.show)
        time.sleep(0.5)
        server.sync("settled2", 60)
        client.cpu()

        data = flood_bytes(args.lines, nicks)
        cpu_before = client.cpu()
        start = time.monotonic()
        server.send(data)
        server.sync("flood-end")
        elapsed = time.monotonic() - start
        cpu_after = client.cpu()
        per_100k = 100000.0 / args.lines
        result["flood_lps"] = args.lines / elapsed
        result["cpu"] = (cpu_after[0] - cpu_before[0]) * per_100k
        result["helper_cpu"] = (cpu_after[1] - cpu_before[1]) * per_100k
        result["rss_flood"] = peak_rss_kb(client.pid) / 1024.0

        # Each burst starts from a quiet client: what the flood left for the terminal to draw is
        # not the burst's time.
        server.sync("settled3", 60)
        burst = ["n%05d" % i for i in range(args.names)]
        start = time.monotonic()
        server.join("#names", burst)
        server.sync("names-end")
        result["names_s"] = time.monotonic() - start
        client.cpu()

        data = channels_bytes(server.nick, args.channels)
        start = time.monotonic()
        server.send(data)
        server.sync("channels-end")
        result["channels_s"] = time.monotonic() - start
        client.cpu()
        result["rss_bursts"] = peak_rss_kb(client.pid) / 1024.0

        if loop_text and client.tmux:
            for name, template in loop_text:
                result[name + "_us"] = time_loop(server, client, template, args.loop)
            result["rss_loops"] = peak_rss_kb(client.pid) / 1024.0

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


def build_floor(directory):
    """Compiles the floor reader with the system's C compiler; None when there is none."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if not compiler:
        return None
    out = os.path.join(directory, "floor_reader")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor_reader.c")
    subprocess.run([compiler, "-O2", "-o", out, source], check=True)
    return out


def make_clients(args, port_holder, home, bin_dir):
    """Builds the client list: (label, settings said in the output, factory, loops). The port is
    filled in per run through port_holder; the floor reader is built in bin_dir (HexChat's run
    makes everything in home its user's, executable or not)."""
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
    xvfb = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24"]
    clients.append(("zelk (no display, tmux)", "plain mode, scrollback 256",
                    lambda: Client("zelk-tmux", zargs(), zenv, True), loop))
    if shutil.which("xvfb-run"):
        clients.append(("zelk (window, Xvfb)", "scrollback 256", lambda: Client(
            "zelk-window", xvfb + zargs(), zenv, process_name="zelk"), None))
    if shutil.which("irssi"):
        ihome = os.path.join(home, "irssi")
        os.makedirs(ihome, exist_ok=True)
        with open(os.path.join(ihome, "config"), "w") as f:
            f.write('settings = { "fe-text" = { scrollback_lines = "256"; '
                    'scrollback_time = "0"; }; '
                    'core = { real_name = "bench"; user_name = "bench"; nick = "bench"; }; };\n')
        # The markers go out at once (send_raw_now), past irssi's queue of outgoing commands.
        send = "Irssi::active_server()->send_raw_now"
        iloop = [("while", "/script exec %s('BENCHSTART {tag}'); my $j = 0; "
                           "while ($j++ < {n}) {{}} %s('BENCHEND {tag}');" % (send, send)),
                 ("for", "/script exec %s('BENCHSTART {tag}'); for my $i (1..{n}) {{}} "
                         "%s('BENCHEND {tag}');" % (send, send))]
        clients.append(("irssi (tmux)", "fe-text scrollback_lines 256, scrollback_time 0",
                        lambda: Client("irssi", ["irssi", "--home=" + ihome, "-c", "127.0.0.1",
                                                 "-p", str(port_holder[0]), "-n", NICK],
                                       {"HOME": home, "TERM": "screen"}, True,
                                       show="/window goto " + CHANNEL), iloop))
    if shutil.which("hexchat") and shutil.which("xvfb-run"):
        clients.append(("HexChat (Xvfb)", "-n (no plugins), no D-Bus session, text_max_lines 256,"
                        " irc_logging 0, text_replay 0, net_throttle 0",
                        lambda: hexchat_client(home, port_holder[0], xvfb), None))
    floor = build_floor(bin_dir)
    if floor:
        clients.append(("floor (C reader, tmux)", "bench/floor_reader.c",
                        lambda: Client("floor", [floor, "127.0.0.1", str(port_holder[0]), NICK],
                                       {}, True), None))
    return clients


def hexchat_client(home, port, xvfb):
    cfg = os.path.join(home, "hexchat")
    os.makedirs(cfg, exist_ok=True)
    with open(os.path.join(cfg, "hexchat.conf"), "w") as f:
        f.write("irc_nick1 = bench\nirc_nick2 = bench2\nirc_user_name = bench\n"
                "text_max_lines = 256\ngui_slist_skip = 1\ngui_join_dialog = 0\n"
                "irc_who_join = 0\nirc_conf_mode = 1\n"
                "irc_logging = 0\ntext_replay = 0\nnet_throttle = 0\n")
    argv = xvfb + ["hexchat", "-n", "--cfgdir=" + cfg, "--url=irc://127.0.0.1:%d/" % port]
    # No session bus: nothing to find, so HexChat neither starts one nor talks to one.
    env = ["HOME=" + home, "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"]
    if os.geteuid() == 0:
        # HexChat is a desktop program: it runs as an ordinary user, never as root.
        os.chmod(home, 0o777)
        for root, dirs, files in os.walk(home):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o777)
            for fn in files:
                os.chmod(os.path.join(root, fn), 0o666)
        argv = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + argv
    return Client("hexchat", ["env", "-u", "DBUS_SESSION_BUS_ADDRESS"] + env + argv,
                  process_name="hexchat")


def median_result(rounds):
    """The median of each figure over the rounds that gave it; the first error, if any."""
    merged = dict(rounds[0])
    keys = {k for r in rounds for k, v in r.items() if isinstance(v, float)}
    for key in keys:
        values = [r[key] for r in rounds if key in r]
        merged[key] = statistics.median(values)
    errors = [r["error"] for r in rounds if "error" in r]
    if errors:
        merged["error"] = errors[0]
    return merged


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zelk", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                       "release", "zelk"))
    parser.add_argument("--lines", type=int, default=100000)
    parser.add_argument("--nicks", type=int, default=100)
    parser.add_argument("--names", type=int, default=50000)
    parser.add_argument("--channels", type=int, default=1000)
    parser.add_argument("--loop", type=int, default=1000000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--smoke", action="store_true", help="a few thousand lines, zelk only")
    args = parser.parse_args()
    if args.smoke:
        args.lines, args.names, args.channels, args.loop = 3000, 1000, 50, 1000
        args.rounds, args.only = 1, "zelk"
    if not shutil.which("tmux"):
        sys.exit("flood.py: tmux is needed")

    home = tempfile.mkdtemp(prefix="zelkbench.")
    bin_dir = tempfile.mkdtemp(prefix="zelkbench-bin.")
    port_holder = [0]
    clients = [c for c in make_clients(args, port_holder, home, bin_dir)
               if not args.only or any(w in c[0] for w in args.only.split(","))]
    for label, settings, _, _ in clients:
        print("%-24s %s" % (label, settings))
    rounds = {label: [] for label, _, _, _ in clients}
    for number in range(args.rounds):
        for label, _, factory, loop in clients:
            server = FakeServer()
            port_holder[0] = server.port
            result = run_one(server, factory(), args, loop)
            result["label"] = label
            rounds[label].append(result)
            if args.rounds > 1:
                print("round %d: " % (number + 1), end="")
            print_result(result)
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(bin_dir, ignore_errors=True)
    results = [median_result(rounds[label]) for label, _, _, _ in clients]
    if args.rounds > 1:
        print("median of %d rounds:" % args.rounds)
        for result in results:
            print_result(result)
    print_ratios(results)
    if any("error" in r for r in results if r["label"].startswith("zelk")):
        sys.exit(1)


def print_result(r):
    parts = ["%-24s" % r["label"]]
    if "flood_lps" in r:
        parts.append("flood %7.0f lines/s" % r["flood_lps"])
        parts.append("CPU %5.2f s/100k (+%s %5.2f)" % (
            r["cpu"], "Xvfb" if "Xvfb" in r["label"] else "tmux", r["helper_cpu"]))
    for key, what in (("rss_flood", "RSS flood"), ("rss_bursts", "bursts"),
                      ("rss_loops", "loops")):
        if key in r:
            parts.append("%s %5.1f MB" % (what, r[key]))
    if "names_s" in r:
        parts.append("NAMES %6.3f s" % r["names_s"])
    if "channels_s" in r:
        parts.append("channels %6.3f s" % r["channels_s"])
    for name in ("while", "for"):
        if name + "_us" in r:
            parts.append("%s %6.3f us/iter" % (name.upper(), r[name + "_us"]))
    if "error" in r:
        parts.append("ERROR: " + r["error"])
    print("  ".join(parts), flush=True)


def print_ratios(results):
    by = {r["label"]: r for r in results}
    pairs = [("zelk (no display, tmux)", "irssi (tmux)"), ("zelk (window, Xvfb)", "HexChat (Xvfb)"),
             ("zelk (no display, tmux)", "floor (C reader, tmux)")]
    figures = [("flood_lps", "flood lines/s"), ("cpu", "CPU per line"),
               ("names_s", "NAMES time"), ("channels_s", "channels time"),
               ("while_us", "WHILE time"), ("for_us", "FOR time"),
               ("rss_flood", "RSS after flood"), ("rss_bursts", "RSS after bursts")]
    for mine, theirs in pairs:
        a, b = by.get(mine), by.get(theirs)
        if not a or not b or "flood_lps" not in a or "flood_lps" not in b:
            continue
        shown = ["%s x%.2f" % (what, a[key] / b[key]) for key, what in figures
                 if a.get(key) and b.get(key)]
        print("%s / %s: %s" % (mine, theirs, ", ".join(shown)))


if __name__ == "__main__":
    main()
