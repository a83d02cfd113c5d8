// Message encryption: the ENCRYPT command's list and messages (keys never shown), key material,
// the entry lookup, and messages that go out enciphered through the router and come back in
// through the PRIVMSG handler: every cipher round trip, long messages in pieces, encrypted
// actions, and ciphertext without a usable key.
#include "message_crypt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "cipher.h"
#include "commands.h"
#include "ctcp.h"
#include "functions.h"
#include "hook.h"
#include "message_router.h"
#include "parse.h"
#include "recode.h"
#include "server_fixture.h"
#include "ssl.h"

namespace {

using Lines = std::vector<std::string>;

class MessageCryptTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    ASSERT_EQ(ssl_load_providers(), 0);
    init_recodings();
    set_var_value(BANNER_VAR, "***", 0);
    init_commands();
    init_ctcp();
    paired_server("irc.crypt.test:6667");
    set_server_state(refnum_, SERVER_ACTIVE);
    watch(kHookEncryptedPrivmsg, "ENCRYPTED_PRIVMSG");
  }
  void TearDown() override {
    clear_crypto_list();
    ServerFixture::TearDown();
  }

  // ENCRYPT with the words; what it said.
  Lines encrypt(const std::string &words) {
    shown.clear();
    std::string args = words;
    encrypt_cmd("ENCRYPT", args.data(), nullptr);
    return shown;
  }

  void receive(const std::string &line) {
    shown.clear();
    hooks.clear();
    from_server = refnum_;
    parse_server(line.c_str(), line.size());
    from_server = refnum_;
  }

  // The text of a PRIVMSG line the paired server sent, after "PRIVMSG target :".
  static std::string payload(const std::string &line) {
    size_t colon = line.find(" :");
    return colon == std::string::npos ? "" : line.substr(colon + 2);
  }

  static const CryptStru *key_of(const char *nick, const char *serv = nullptr) {
    list_stru *entry = internal_is_crypted(nick, serv);
    return entry ? static_cast<const CryptStru *>(entry->d) : nullptr;
  }
};

TEST_F(MessageCryptTest, EncryptKeepsTheListAndNeverShowsAKey) {
  struct Case {
    const char *words;
    Lines said;
  } cases[] = {
      {"", {"*** You are not ciphering messages with anyone."}},
      {"bob sesame",
       {"*** You will now cipher messages with 'bob' on '<any>' using 'SED' with the passwd "
        "'<hidden>'."}},
      {"-aes efnet/#chan opensesame",
       {"*** You will now cipher messages with '#chan' on 'efnet' using 'AES' with the passwd "
        "'<hidden>'."}},
      {"",
       {"*** Your ENCRYPTs:",
        "*** You are ciphering messages with '#chan' on 'efnet' using 'AES' with the passwd "
        "'<hidden>'.",
        "*** You are ciphering messages with 'bob' on '<any>' using 'SED' with the passwd "
        "'<hidden>'."}},
      {"-remove #chan", {"*** You are not ciphering messages with '#chan' on '<any>'."}},
      {"efnet/#chan", {"*** You will no longer cipher messages with '#chan' on 'efnet'."}},
      {"-aes carol x",
       {"*** You will now cipher messages with 'carol' on '<any>' using 'AES' "
        "with the passwd '<hidden>'."}},
      {"-REM bob x", {"*** You will no longer cipher messages with 'bob' on '<any>'."}},
      {"-Cl", {"*** You are not ciphering messages with anyone."}},
      {"-removed bob",
       {"*** Usage: /ENCRYPT -TYPE nick passwd \"prog\"",
        "***        Where TYPE is SED, SEDSHA, CAST, BLOWFISH, AES or AESSHA"}},
      {"-twofish bob x",
       {"*** Usage: /ENCRYPT -TYPE nick passwd \"prog\"",
        "***        Where TYPE is SED, SEDSHA, CAST, BLOWFISH, AES or AESSHA"}},
      {"bob x prog extra",
       {"*** Usage: /ENCRYPT -TYPE nick passwd \"prog\"",
        "***        Where TYPE is SED, SEDSHA, CAST, BLOWFISH, AES or AESSHA"}},
      {"-clear", {"*** You are not ciphering messages with anyone."}},
      {"-blowfish \"carol\" \"two words\" \"/bin/cat\"",
       {"*** You will now cipher messages with 'carol' on '<any>' using '/bin/cat' with the "
        "passwd '<hidden>'."}},
  };
  for (const Case &c : cases) EXPECT_EQ(encrypt(c.words), c.said) << c.words;
  ASSERT_NE(key_of("carol"), nullptr);
  EXPECT_EQ(key_of("carol")->sed_type, 0);  // a program makes it the program row
  EXPECT_EQ(std::string(key_of("carol")->passwd), "two words");

  // The password typed is overwritten in the command's arguments once it is kept.
  std::string args = "-aes dave hunter2";
  encrypt_cmd("ENCRYPT", args.data(), nullptr);
  EXPECT_EQ(args.find("hunter2"), std::string::npos);
}

TEST_F(MessageCryptTest, KeyMaterialFollowsTheCipher) {
  encrypt("-aes long " + std::string(32, 'k') + "overflow");
  encrypt("-aes short abcde");
  encrypt("-aessha hashed abc");
  encrypt("-cast plain abc");
  const CryptStru *lng = key_of("long");
  ASSERT_NE(lng, nullptr);
  EXPECT_EQ(lng->passwdlen, 32);
  EXPECT_EQ(std::string(lng->passwd, 32), std::string(32, 'k'));
  const CryptStru *shrt = key_of("short");
  EXPECT_EQ(shrt->passwdlen, 32);
  EXPECT_EQ(std::string(shrt->passwd, 32), "abcde" + std::string(27, '\0'));
  const CryptStru *hashed = key_of("hashed");
  EXPECT_EQ(hashed->passwdlen, 32);
  EXPECT_EQ(static_cast<unsigned char>(hashed->passwd[0]), 0xba);  // SHA-256("abc") = ba7816bf...
  EXPECT_EQ(static_cast<unsigned char>(hashed->passwd[1]), 0x78);
  const CryptStru *plain = key_of("plain");
  EXPECT_EQ(plain->passwdlen, 3);
  EXPECT_EQ(std::string(plain->passwd), "abc");
}

// Every cipher's wire word is a CTCP the receiving side deciphers (FiSH's included).
TEST_F(MessageCryptTest, EveryCipherWordIsARegisteredCipherCtcp) {
  for (const ciphertypes *row = ciphers; row->sed_type != -2; row++) {
    std::string input = std::string("GET ") + row->ctcpname + " RAW";
    char *raw = function_ctcpctl(input.data());
    EXPECT_STREQ(raw, "1") << row->ctcpname;
    new_free(&raw);
  }
}

TEST_F(MessageCryptTest, LookupPrefersTheNamedServerAndMatchesTheCipher) {
  encrypt("-aes bob anywhere");
  encrypt("-cast irc.crypt.test/bob here");
  encrypt("-aes other.test/carol elsewhere");
  list_stru *here = internal_is_crypted("bob", "irc.crypt.test");
  list_stru *anywhere = internal_is_crypted("bob", nullptr);
  EXPECT_EQ(is_crypted("BOB", refnum_, nullptr), here);
  EXPECT_EQ(is_crypted("bob", refnum_ + 1, nullptr), anywhere);
  // The CTCP word picks the cipher; SED is answered by any entry.
  EXPECT_EQ(is_crypted("bob", refnum_, "AES256-CBC"), anywhere);
  EXPECT_EQ(is_crypted("bob", refnum_, "SED"), here);
  EXPECT_EQ(is_crypted("bob", refnum_, "BLOWFISH-CBC"), nullptr);
  EXPECT_EQ(is_crypted("bob", refnum_, "NOSUCH"), nullptr);
  // Failing every server pass, any entry of the name still serves.
  EXPECT_EQ(is_crypted("carol", refnum_, nullptr), internal_is_crypted("carol", "other.test"));
  EXPECT_EQ(is_crypted("dave", refnum_, nullptr), nullptr);
}

// What one client sends, the other (the same key under the sender's nick) reads; the wire holds
// only the cipher's CTCP.
TEST_F(MessageCryptTest, EveryCipherRoundTripsThroughTheServer) {
  struct Case {
    const char *option;
    const char *word;
  } cases[] = {
      {"", "SED"},
      {"-sedsha", "SEDSHA"},
      {"-cast", "CAST128ED-CBC"},
      {"-blowfish", "BLOWFISH-CBC"},
      {"-aes", "AES256-CBC"},
      {"-aessha", "AESSHA256-CBC"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    encrypt(std::string(c.option) + " bob \"open sesame\"");
    shown.clear();
    send_text(refnum_, "bob", "meet at noon", nullptr, 1, 0);
    EXPECT_EQ(shown, Lines{"*bob*> meet at noon"});
    Lines lines = sent();
    ASSERT_EQ(lines.size(), 1u);
    std::string wire = payload(lines[0]);
    EXPECT_EQ(lines[0].rfind("PRIVMSG bob :\001" + std::string(c.word) + " ", 0), 0u) << lines[0];
    EXPECT_EQ(wire.back(), '\001');
    EXPECT_EQ(wire.find("noon"), std::string::npos);

    receive(":bob!b@h PRIVMSG me :" + wire);
    EXPECT_EQ(shown, Lines{"*bob* meet at noon"});
    EXPECT_EQ(hooks, Lines{"ENCRYPTED_PRIVMSG bob me meet at noon"});
    clear_crypto_list();
  }
}

TEST_F(MessageCryptTest, WithoutAUsableKeyOnlyThePlaceholderShows) {
  encrypt("-aes bob right");
  send_text(refnum_, "bob", "for bob only", nullptr, 0, 0);
  std::string wire = payload(sent().at(0));

  struct Case {
    const char *setup;  // ENCRYPT words for the receiving side, after -CLEAR
  } cases[] = {{""}, {"-aes bob wrong"}, {"-cast bob right"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.setup);
    encrypt("-clear");
    if (*c.setup) encrypt(c.setup);
    receive(":bob!b@h PRIVMSG me :" + wire);
    // The placeholder is all that shows: a wrong key is no news to the user.
    EXPECT_EQ(shown, Lines{"*bob* [ENCRYPTED MESSAGE]"});
    EXPECT_EQ(hooks, Lines{"ENCRYPTED_PRIVMSG bob me [ENCRYPTED MESSAGE]"});
  }
  // A cipher CTCP whose argument is no ciphertext at all.
  encrypt("-aes bob right");
  receive(":bob!b@h PRIVMSG me :\001AES256-CBC short\001");
  EXPECT_EQ(shown.back(), "*bob* [ENCRYPTED MESSAGE]");
}

// A message too long for one line goes out in pieces that each decipher, in order, with no
// character split between two.
TEST_F(MessageCryptTest, LongMessagesGoOutInPiecesThatEachDecipher) {
  for (const char *option : {"-aes", ""}) {
    SCOPED_TRACE(option);
    encrypt(std::string(option) + " bob key");
    std::string text;
    for (int i = 0; text.size() < 1500; i++) text += "w\xc3\xb6rd" + std::to_string(i) + " ";
    send_text(refnum_, "bob", text.c_str(), nullptr, 0, 0);
    Lines lines = sent();
    EXPECT_GT(lines.size(), 3u);
    std::string joined;
    for (const std::string &line : lines) {
      // The relayed line (":nick!user@host " in front) must still fit 510 bytes.
      EXPECT_LE(line.size() + 1 + 2 + 74 + 1, 510u) << line;
      receive(":bob!b@h PRIVMSG me :" + payload(line));
      ASSERT_EQ(shown.size(), 1u);
      ASSERT_EQ(shown[0].rfind("*bob* ", 0), 0u) << shown[0];
      EXPECT_EQ(shown[0].find("[ENCRYPTED MESSAGE]"), std::string::npos);
      joined += shown[0].substr(6);
    }
    EXPECT_EQ(joined, text);
    clear_crypto_list();
  }
}

TEST_F(MessageCryptTest, ActionsAreEncryptedToo) {
  watch(kHookAction, "ACTION");
  encrypt("-aes bob key");
  send_ctcp(1, "bob", "ACTION", "%s", "waves");
  Lines lines = sent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("ACTION"), std::string::npos) << lines[0];
  receive(":bob!b@h PRIVMSG me :" + payload(lines[0]));
  EXPECT_EQ(shown, Lines{"*> bob waves"});
  EXPECT_EQ(hooks, Lines{"ACTION bob me waves"});
}

TEST_F(MessageCryptTest, AnExternalProgramCiphersBothWays) {
  char tmpl[] = "/tmp/zelk-crypt-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string prog = std::string(tmpl) + "/rot";
  std::ofstream(prog) << "#!/bin/sh\n"
                         "read key\n"
                         "if [ \"$1\" = encrypt ]; then tr a-y b-z; else tr b-z a-y; fi\n";
  chmod(prog.c_str(), 0700);
  encrypt("bob secret " + prog);
  send_text(refnum_, "bob", "hello", nullptr, 0, 0);
  Lines lines = sent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(payload(lines[0]).rfind("\001SED ifmmp", 0), 0u) << lines[0];
  receive(":bob!b@h PRIVMSG me :" + payload(lines[0]));
  EXPECT_EQ(shown, Lines{"*bob* hello"});
  unlink(prog.c_str());
  rmdir(tmpl);
}

}  // namespace
