// The channel functions as a user meets them: the whole client (headless front end, real engine)
// on a channel of ngircd with a second client, the functions typed through EVAL and their answers
// read from the screen after JOIN, MODE +o, NICK and PART.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "irc_peer.h"
#include "session_client.h"

namespace {

// Waits for text on the screen; else ends the child with `code`, showing the screen.
void expect_on_screen(const std::string &text, int code) {
  if (wait_for([&] { return screen_text().find(text) != std::string::npos; })) return;
  fprintf(stderr, "not on the screen: %s\nscreen:\n%s", text.c_str(), screen_text().c_str());
  _exit(code);
}

using ChannelFunctionsSession = PeerSessionTest;

TEST_F(ChannelFunctionsSession, AnswersFollowJoinOpNickAndPart) {
  RawClient &bob = bob_;
  EXPECT_EXIT(
      {
        std::thread front_end = start_client({"zelk", "-q", "tester", server()});
        expect_on_screen("Welcome", 3);
        type("/join #zelk");
        expect_on_screen("Channel #zelk was created", 4);
        bob.send_line("JOIN #zelk");
        expect_on_screen("bob (", 5);
        type("/eval echo U1:$chanusers(#zelk) $ischanop(bob #zelk)");
        expect_on_screen("U1:bob tester 0", 6);
        type("/eval echo M1:$mask(2 bob!$userhost(bob))");
        expect_on_screen("M1:*!*@127.0.0.1", 7);

        type("/mode #zelk +o bob");
        expect_on_screen("Mode change \"+o bob\"", 8);
        type("/eval echo O1:$ischanop(bob #zelk) $chops(#zelk)");
        expect_on_screen("O1:1 bob tester", 9);

        bob.send_line("NICK robert");
        expect_on_screen("bob is now known as robert", 10);
        type("/eval echo N1:$onchannel(bob #zelk)$onchannel(robert #zelk)$ischanop(robert #zelk)");
        expect_on_screen("N1:011", 11);

        bob.send_line("PART #zelk");
        expect_on_screen("robert has left channel #zelk", 12);
        type("/eval echo P1:$chanusers(#zelk) $numonchannel(#zelk) $userhost(robert)");
        expect_on_screen("P1:tester 1 <UNKNOWN>@<UNKNOWN>", 13);
        type("/quit");
        front_end.join();
        _exit(14);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
