// The descriptor layer over real socket pairs and a loopback listener.
#include "newio.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "network.h"
#include "panic.h"

namespace {

// What the read callbacks saw; the callbacks are plain functions, as the layer wants.
struct Seen {
  std::vector<std::string> lines;  // one entry per dgets result that was > 0
  std::vector<ssize_t> results;    // every dgets result
  size_t buflen = 512;
  // Passed straight to dgets. In these cases 1 delivers whole lines, 0 a line or whatever is
  // there, -1 up to buflen bytes, and -2 exactly buflen bytes or nothing yet.
  int mode = 1;
  int also_close = -1;  // a second descriptor the callback closes when set
  std::vector<int> failures;
};
// The callbacks receive only a descriptor, so their settings and findings have to live in a
// global. SetUp replaces it before each test.
Seen seen;

// Makes one dgets call per invocation. It never loops over the buffer itself, so several entries
// in seen.results show that the loop called it again.
void read_callback(int vfd) {
  std::vector<char> buf(seen.buflen + 1);
  ssize_t got = dgets(vfd, buf.data(), seen.buflen, seen.mode);
  seen.results.push_back(got);
  if (got > 0) seen.lines.emplace_back(buf.data(), static_cast<size_t>(got));
  // new_close_with_option returns -1, which is stored back here, so the second descriptor is
  // closed only once however often the callback runs.
  if (seen.also_close >= 0) seen.also_close = new_close_with_option(seen.also_close, 0);
  // A negative result means the descriptor has failed, and closing it is the owner's job. A test
  // that gets this far must set pair_[0] to -1, or TearDown would close the same number again.
  if (got < 0) new_close_with_option(vfd, 0);
}

void failure_callback(int vfd, int error) {
  // Packs both arguments into one int, so a failure on descriptor 5 with error 0 is recorded as
  // 500.
  seen.failures.push_back(vfd * 100 + error);
}

class NewioTest : public testing::Test {
 protected:
  void SetUp() override {
    // The layer's tables are global and outlive a test, so they are set up once per process.
    if (!newio_initialized()) init_newio();
    seen = Seen{};
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair_));
  }
  void TearDown() override {
    // This end goes through the layer so that its registration is dropped along with the
    // descriptor. The other end was never registered and gets a plain close. An entry of -1 marks
    // an end that is already closed.
    new_close_with_option(pair_[0], 0);
    close(pair_[1]);
  }

  // One pass of the main loop, waiting at most a second.
  int pass() {
    struct timeval timeout = {1, 0};
    // The result is passed on to the caller: positive when something is ready, 0 when the second
    // ran out, -1 when the wait failed. Callbacks run only in the first case.
    int ready = do_wait(&timeout);
    if (ready > 0) do_filedesc();
    return ready;
  }
  void send(const std::string &text) {
    // A short write counts as a failure too. ASSERT_EQ returns from this helper only, so the
    // calling test carries on after it.
    ASSERT_EQ(static_cast<ssize_t>(text.size()), write(pair_[1], text.data(), text.size()));
  }
  static bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }
  // Port 0 asks the kernel to choose a free port.
  static SSu loopback(int port) {
    SSu address = {};
    address.si.sin_family = AF_INET;
    address.si.sin_port = htons(static_cast<uint16_t>(port));
    address.si.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  // Registers fd for a fixed-size record and runs passes until it has come ("" if it does not).
  std::string record_of(int fd, int io_type, size_t size) {
    seen = Seen{};
    // With the exact mode the callback gets nothing until all size bytes are there, so the first
    // entry in seen.lines is a complete record and never a fragment.
    seen.mode = -2;
    seen.buflen = size;
    new_open(fd, read_callback, io_type, 0, -1);
    for (int i = 0; i < 5 && seen.lines.empty(); i++) pass();
    return seen.lines.empty() ? "" : seen.lines[0];
  }

  int pair_[2];
};

TEST_F(NewioTest, LinesArriveWholeAndPartialLinesWait) {
  new_open(pair_[0], read_callback, kIoRead, 0, -1);
  send("one\ntwo\nthr");
  EXPECT_EQ(1, pass());
  // One pass hands over both complete lines: the callback takes one line per call and is called
  // again while another is buffered. The 3 bytes of "thr" stay behind.
  EXPECT_EQ((std::vector<std::string>{"one\n", "two\n"}), seen.lines);
  EXPECT_EQ(3, get_pending_bytes(pair_[0]));

  // The partial line left the descriptor clean, so the next wait blocks until the rest comes.
  struct timeval brief = {0, 20000};
  EXPECT_EQ(0, do_wait(&brief));
  send("ee\n");
  EXPECT_EQ(1, pass());
  EXPECT_EQ("three\n", seen.lines.back());
  EXPECT_EQ(0, get_pending_bytes(pair_[0]));
}

TEST_F(NewioTest, OverlongLineIsCutToTheDestination) {
  seen.buflen = 8192;
  new_open(pair_[0], read_callback, kIoRead, 0, -1);
  send(std::string(9000, 'x') + "\nnext\n");
  for (int i = 0; i < 5 && seen.lines.size() < 2; i++) pass();
  ASSERT_EQ(2u, seen.lines.size());
  // The cut line still ends in a newline: 8191 characters plus "\n" fill the 8192 bytes. The other
  // 809 of the 9000 are dropped, so the next read starts cleanly at "next".
  EXPECT_EQ(std::string(8191, 'x') + "\n", seen.lines[0]);
  EXPECT_EQ("next\n", seen.lines[1]);
}

TEST_F(NewioTest, ByteModes) {
  // The loop calls the owner again while bytes it can take are left.
  struct Case {
    const char *what;
    int mode;
    size_t want;
    std::string sent;
    std::vector<ssize_t> results;
    int left;
  } cases[] = {
      {"exactly: too few waits", -2, 4, "abc", {0}, 3},
      {"exactly: enough", -2, 4, "abcdef", {4, 0}, 2},
      {"up to: takes what is there", -1, 8, "abc", {3}, 0},
      {"up to: takes no more", -1, 2, "abc", {2, 1}, 0},
      {"line or what there is", 0, 16, "abc", {0}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Registering the same descriptor again discards its buffer. The first case leaves "abc"
    // behind, and the second would otherwise start with 9 bytes instead of the 6 it sends.
    new_open(pair_[0], read_callback, kIoRead, 0, -1);
    seen = Seen{};
    seen.mode = c.mode;
    seen.buflen = c.want;
    send(c.sent);
    pass();
    EXPECT_EQ(c.results, seen.results);
    EXPECT_EQ(c.left, get_pending_bytes(pair_[0]));
  }
}

TEST_F(NewioTest, EndOfFileFailsTheDescriptorAndItsOwnerClosesIt) {
  int fd = pair_[0];
  new_open(fd, read_callback, kIoRead, 0, 7);
  EXPECT_EQ(7, get_server_by_vfd(fd));
  close(pair_[1]);
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, pass());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, out.find("unix_read: EOF for fd " + std::to_string(fd) + " \n"));
  EXPECT_NE(std::string::npos,
            out.find("new_io_event: fd " + std::to_string(fd) + " must be closed"));
  EXPECT_NE(std::string::npos, out.find("dgets: fd [" + std::to_string(fd) + "] must be closed"));
  // The callback closed its own descriptor: called once, and the loop left it alone.
  EXPECT_EQ((std::vector<ssize_t>{-1}), seen.results);
  EXPECT_FALSE(is_open(fd));
  EXPECT_EQ(0, get_pending_bytes(fd));
  // Both ends are closed by now, so TearDown must not touch these numbers, which the system may
  // hand out again.
  pair_[0] = -1;
  pair_[1] = -1;
}

TEST_F(NewioTest, TheLastLineBeforeTheEndIsHandedOverFirst) {
  struct Case {
    const char *what;
    std::string sent;
    size_t buflen;
    std::vector<std::string> lines;
  } cases[] = {
      {"a line without its newline", "one\ntail", 512, {"one\n", "tail\n"}},
      {"a last line that fills the destination", "abcdef", 4, {"abc\n", "def\n"}},
      {"nothing after the last newline", "one\n", 512, {"one\n"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    seen = Seen{};
    seen.buflen = c.buflen;
    new_open(pair[0], read_callback, kIoRead, 1, -1);
    ASSERT_EQ(static_cast<ssize_t>(c.sent.size()), write(pair[1], c.sent.data(), c.sent.size()));
    close(pair[1]);
    // Runs until dgets reports the end with a negative result. The limit of five passes keeps a
    // missing end from hanging the test.
    for (int i = 0; i < 5 && (seen.results.empty() || seen.results.back() >= 0); i++) pass();
    EXPECT_EQ(c.lines, seen.lines);
    ASSERT_FALSE(seen.results.empty());
    EXPECT_EQ(-1, seen.results.back());  // and then the end, which closed it
    EXPECT_FALSE(is_open(pair[0]));
  }
}

TEST_F(NewioTest, WritesQueueWhatThePeerDoesNotTakeAndArriveInOrder) {
  int fd = pair_[0];
  new_open(fd, read_callback, kIoRead, 0, -1);
  std::string expected;
  for (int i = 0; i < 3000; i++) {
    std::string line = std::to_string(i) + std::string(500, '.') + "\n";
    // Success means accepted, not sent: new_write returns 0 for bytes that only went into the
    // queue. The 3000 lines come to about 1.5 million bytes.
    ASSERT_EQ(0, new_write(fd, line.data(), line.size(), kUnsentBound)) << i;
    expected += line;
  }
  // More than a socket takes: the rest waits in the queue, and the loop goes on without the peer.
  size_t waiting = get_unsent_bytes(fd);
  EXPECT_GT(waiting, 0u);
  // A peer that does not read must not count as ready, or the loop would spin. The wait simply
  // runs out its second.
  EXPECT_EQ(0, pass());
  EXPECT_EQ(0, new_write_stalled(fd, 60));
  EXPECT_EQ(1, new_write_stalled(fd, 0));  // once per stall
  EXPECT_EQ(0, new_write_stalled(fd, 0));

  // Past the bound a write is refused whole, at once, and said once.
  errno = 0;
  // The bound covers the queue and the new bytes together: waiting + 2 is one more than waiting +
  // 1. Nothing is queued in part, so the peer never sees half a line.
  EXPECT_EQ(-1, new_write(fd, "x\n", 2, waiting + 1));
  EXPECT_EQ(ENOBUFS, errno);
  EXPECT_EQ(waiting, get_unsent_bytes(fd));
  // A refused write is reported as 2, where a plain stall was 1, and it is reported even though
  // the stall has already been told.
  EXPECT_EQ(2, new_write_stalled(fd, 0));
  EXPECT_EQ(0, new_write_stalled(fd, 0));
  EXPECT_EQ(-1, new_write(fd, "", 0, kUnsentBound));  // and so is all until the queue empties

  // As the peer reads, the loop writes the rest, in order.
  std::string got;
  char buffer[65536];
  for (int i = 0; i < 1000 && got.size() < expected.size(); i++) {
    // Empties the socket without blocking, which makes room for the next pass to send more of the
    // queue.
    for (ssize_t n; (n = recv(pair_[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
      got.append(buffer, static_cast<size_t>(n));
    pass();
  }
  EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size() << " bytes";
  EXPECT_EQ(0u, get_unsent_bytes(fd));
  EXPECT_EQ(0, new_write_stalled(fd, 0));  // the stall ended with the queue
}

// Unlike a refusal with data waiting, this one does not stick. The 9 bytes exceed the bound of 4,
// but with nothing queued the next write of 3 bytes goes through.
TEST_F(NewioTest, MoreThanTheBoundIsRefusedAloneOnAnEmptyQueue) {
  int fd = pair_[0];
  new_open(fd, read_callback, kIoRead, 0, -1);
  errno = 0;
  EXPECT_EQ(-1, new_write(fd, "too long\n", 9, 4));
  EXPECT_EQ(ENOBUFS, errno);
  EXPECT_EQ(0, new_write(fd, "ok\n", 3, 4));
  char buffer[16] = {};
  EXPECT_EQ(3, read(pair_[1], buffer, sizeof buffer));
  EXPECT_STREQ("ok\n", buffer);
}

TEST_F(NewioTest, AFailedWriteIsToldAndStaysFailed) {
  // Without this the first write to the closed peer would raise SIGPIPE and end the whole test
  // program.
  signal(SIGPIPE, SIG_IGN);  // as the client has it
  int fd = pair_[0];
  new_open(fd, read_callback, kIoNone, 1, -1);
  close(pair_[1]);
  pair_[1] = -1;
  errno = 0;
  EXPECT_EQ(-1, new_write(fd, "x\n", 2, kUnsentBound));
  EXPECT_EQ(EPIPE, errno);
  // Cleared so that the second EPIPE must come from the second call and not be left over from the
  // first.
  errno = 0;
  EXPECT_EQ(-1, new_write(fd, "y\n", 2, kUnsentBound));
  EXPECT_EQ(EPIPE, errno);
}

TEST_F(NewioTest, ClosingWhenSentWritesTheQueueFirst) {
  int fd = pair_[0];
  new_open(fd, nullptr, kIoNone, 0, -1);
  std::string block(1 << 20, 'q');
  ASSERT_EQ(0, new_write(fd, block.data(), block.size(), kUnsentBound));
  ASSERT_GT(get_unsent_bytes(fd), 0u);
  // Returns -1 even though the descriptor is still open, so the result does not say whether the
  // close has already happened.
  EXPECT_EQ(-1, new_close_when_sent(fd));
  EXPECT_TRUE(is_open(fd));  // until the peer has taken everything
  std::string got;
  char buffer[65536];
  for (int i = 0; i < 1000 && is_open(fd); i++) {
    for (ssize_t n; (n = recv(pair_[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
      got.append(buffer, static_cast<size_t>(n));
    pass();
  }
  // Collects what was still in the socket when the layer closed its end. This recv may block, but
  // it returns 0 once everything has been read, because the other side is gone.
  for (ssize_t n; (n = recv(pair_[1], buffer, sizeof buffer, 0)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  EXPECT_EQ(block.size(), got.size());
  EXPECT_FALSE(is_open(fd));
  pair_[0] = -1;
}

TEST_F(NewioTest, CallbackMayCloseAnotherReadyDescriptor) {
  int other[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, other));
  // The lower number has to be served first for this to work. If the higher one ran first it would
  // close itself after its line, and two lines would be seen instead of one.
  int first = std::min(pair_[0], other[0]);
  int second = std::max(pair_[0], other[0]);
  new_open(first, read_callback, kIoRead, 0, -1);
  new_open(second, read_callback, kIoRead, 0, -1);
  send("a\n");
  ASSERT_EQ(2, write(other[1], "b\n", 2));
  seen.also_close = second;
  // Both are ready in one wait; the first callback closes the second before its turn.
  usleep(20000);
  EXPECT_GT(pass(), 0);
  EXPECT_EQ(1u, seen.lines.size());
  EXPECT_FALSE(is_open(second));
  new_close_with_option(first, 0);
  close(other[1]);
  // Both first and second are closed, and pair_[0] is one of them whichever way the numbers fell.
  pair_[0] = -1;
}

TEST_F(NewioTest, PeerWithoutNewlinesIsCutOffAfterSixteenAppends) {
  new_open(pair_[0], read_callback, kIoRead, 0, -1);
  // A pass after each send makes every byte a read of its own. Seventeen such reads return 0 while
  // the line grows, and the eighteenth, below, gets the peer cut off.
  for (int i = 0; i < 17; i++) {
    send("x");
    ASSERT_EQ(1, pass()) << i;
    ASSERT_EQ(0, seen.results.back()) << i;
  }
  testing::internal::CaptureStdout();
  send("x");
  pass();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos,
            out.find("dgets_buffer: Too many read()s on channel [" + std::to_string(pair_[0]) +
                     "] without a newline -- shutting off bad peer"));
  EXPECT_EQ(-1, seen.results.back());
  pair_[0] = -1;  // closed by its owner
}

// Forty reads are well past the point where a peer without newlines is dropped. A completed line
// starts the count again, so only an unfinished line can use it up.
TEST_F(NewioTest, ConsumedLinesKeepThePeerWithinTheLimit) {
  new_open(pair_[0], read_callback, kIoRead, 0, -1);
  for (int i = 0; i < 40; i++) {
    send("x\n");
    ASSERT_EQ(1, pass()) << i;
  }
  EXPECT_EQ(40u, seen.lines.size());
}

TEST_F(NewioTest, AcceptAndConnectRecords) {
  SSu listen_addr = loopback(0);
  int listener = client_bind(&listen_addr, sizeof(listen_addr.si));
  ASSERT_GE(listener, 0);
  // Works only because client_bind has stored the port the kernel chose in listen_addr, which was
  // passed in with port 0.
  int client = client_connect(nullptr, 0, &listen_addr, sizeof(listen_addr.si));
  ASSERT_GE(client, 0);

  std::string record = record_of(listener, kIoAccept, kAcceptRecordSize);
  ASSERT_EQ(kAcceptRecordSize, record.size());
  int32_t accepted;
  SSu peer;
  // The record is raw bytes: the new descriptor as 4 bytes, then the peer's address. It is copied
  // out with memcpy because the string's data need not be aligned for these types.
  memcpy(&accepted, record.data(), 4);
  memcpy(&peer, record.data() + 4, sizeof(peer));
  EXPECT_GE(accepted, 0);
  EXPECT_EQ(AF_INET, family(&peer));
  new_close_with_option(listener, 0);

  record = record_of(client, kIoConnect, kConnectRecordSize);
  ASSERT_EQ(kConnectRecordSize, record.size());
  int32_t words[3];
  SSu local, connected;
  // Three 4-byte words come first, the second of them the pending socket error. The local address
  // starts at byte 12 and the peer's at byte 144.
  memcpy(words, record.data(), sizeof(words));
  memcpy(&local, record.data() + 12, sizeof(local));
  memcpy(&connected, record.data() + 144, sizeof(connected));
  EXPECT_EQ(0, words[0]);
  EXPECT_EQ(0, words[1]);
  EXPECT_EQ(0, words[2]);
  EXPECT_EQ(AF_INET, family(&local));
  EXPECT_EQ(listen_addr.si.sin_port, connected.si.sin_port);
  new_close_with_option(client, 0);
  // The accepted descriptor was never registered with new_open, so a plain close is enough.
  close(accepted);
}

TEST_F(NewioTest, RefusedConnectReportsItsError) {
  SSu addr = loopback(0);
  int probe = client_bind(&addr, sizeof(addr.si));  // a port that nothing listens on once closed
  ASSERT_GE(probe, 0);
  close(probe);

  int fd = client_connect(nullptr, 0, &addr, sizeof(addr.si));
  // A connect in progress normally reports its refusal later, through the record. If the system
  // refuses at once there is no descriptor to watch and nothing to check.
  if (fd < 0) GTEST_SKIP() << "the refusal came at once";
  std::string record = record_of(fd, kIoConnect, kConnectRecordSize);
  ASSERT_EQ(kConnectRecordSize, record.size());
  int32_t pending_error;
  memcpy(&pending_error, record.data() + 4, 4);
  EXPECT_EQ(ECONNREFUSED, pending_error);
  new_close_with_option(fd, 0);
}

TEST_F(NewioTest, InvalidDescriptorIsClosedAndItsOwnerTold) {
  int fd = pair_[0];
  new_open(fd, read_callback, kIoRead, 1, -1);
  EXPECT_EQ(0, new_open_failure_callback(fd, failure_callback));
  close(fd);  // behind the layer's back
  struct timeval timeout = {1, 0};
  // The wait fails because of the stale number. The layer then finds the culprit, drops it and
  // calls the failure callback with error 0, so a new callback can no longer be set on it.
  EXPECT_EQ(-1, do_wait(&timeout));
  EXPECT_EQ((std::vector<int>{fd * 100}), seen.failures);
  EXPECT_EQ(-1, new_open_failure_callback(fd, failure_callback));
  pair_[0] = -1;
}

TEST_F(NewioTest, ClosingTheHighestLowersTheMark) {
  int low = pair_[0];
  int high = dup(low);
  new_open(low, read_callback, kIoRead, 0, -1);
  new_open(high, read_callback, kIoRead, 0, -1);
  EXPECT_EQ(high, global_max_vfd);
  EXPECT_EQ(-1, new_close_with_option(high, 0));
  EXPECT_EQ(low, global_max_vfd);
  // Only the mark for registered descriptors goes down. The channel mark still covers the closed
  // number.
  EXPECT_GE(global_max_channel, high);

  // Unregistered and virtual: nothing at all happens to the descriptor.
  int spare = dup(low);
  EXPECT_EQ(-1, new_close_with_option(spare, 1));
  EXPECT_TRUE(is_open(spare));
  EXPECT_EQ(-1, new_close_with_option(spare, 0));
  EXPECT_FALSE(is_open(spare));
  // A negative descriptor is handed back unchanged and not registered, so a caller may pass on a
  // failed open directly.
  EXPECT_EQ(-5, new_open(-5, read_callback, kIoRead, 0, -1));
}

TEST_F(NewioTest, HeldDescriptorIsNotRead) {
  new_open(pair_[0], read_callback, kIoRead, 0, -1);
  new_hold_fd(pair_[0]);
  send("later\n");
  struct timeval brief = {0, 20000};
  // The data is already in the socket, yet the wait times out because a held descriptor is not
  // watched. Nothing is lost: the line arrives after the release.
  EXPECT_EQ(0, do_wait(&brief));
  new_unhold_fd(pair_[0]);
  EXPECT_EQ(1, pass());
  EXPECT_EQ((std::vector<std::string>{"later\n"}), seen.lines);
}

TEST_F(NewioTest, PassThroughGivesAnEmptyLine) {
  // The peer sends nothing here. The socket is ready because it can be written to, and dgets
  // supplies a bare newline without reading.
  new_open(pair_[0], read_callback, kIoPassthroughWrite, 0, -1);
  EXPECT_EQ(1, pass());
  EXPECT_EQ((std::vector<std::string>{"\n"}), seen.lines);
}

TEST_F(NewioTest, ZeroTimeoutsInARowPanic) {
  struct timeval zero = {0, 0};
  // Declared outside the lambda so that the count survives the panic. It stops at 10002, the call
  // that panicked; a loop that ran to its end would leave 10003.
  int calls = 0;
  bool finished = panic_recovery_point([&] {
    for (calls = 1; calls <= 10002; calls++) ASSERT_EQ(0, do_wait(&zero));
  });
  EXPECT_FALSE(finished);
  EXPECT_EQ(10002, calls);
  struct timeval brief = {0, 1000};
  do_wait(&brief);  // a real wait starts the count again
  EXPECT_EQ(0, do_wait(&zero));
}

TEST_F(NewioTest, UnknownTypeAndUnregisteredReadsPanic) {
  // The failed call leaves nothing registered, which is why the two lookups below panic as well.
  EXPECT_FALSE(panic_recovery_point([&] { new_open(pair_[0], read_callback, 10, 0, -1); }));
  char buf[8];
  EXPECT_FALSE(panic_recovery_point([&] { dgets(pair_[0], buf, 4, 1); }));
  EXPECT_FALSE(panic_recovery_point([&] { get_server_by_vfd(pair_[0]); }));
}

TEST_F(NewioTest, SingleDescriptorWaits) {
  EXPECT_EQ(0, my_isreadable(pair_[0], 0.02));
  EXPECT_EQ(1, my_iswritable(pair_[0], 0.02));
  send("x");
  EXPECT_EQ(1, my_isreadable(pair_[0], 0.5));
  struct timeval before, after;
  gettimeofday(&before, nullptr);
  my_sleep(0.05);
  gettimeofday(&after, nullptr);
  // In microseconds: 45000 against the 50000 asked for leaves some slack for clock granularity.
  EXPECT_GE((after.tv_sec - before.tv_sec) * 1000000 + (after.tv_usec - before.tv_usec), 45000);
}

}  // namespace
