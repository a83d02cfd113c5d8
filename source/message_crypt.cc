// Message encryption: the ENCRYPT list and the wire form of encrypted messages.
#include "message_crypt.h"

#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "cipher.h"
#include "compare.h"
#include "dstring.h"
#include "output.h"
#include "panic.h"
#include "server.h"
#include "sha256.h"
#include "transform_coders.h"
#include "words.h"

// clang-format off
const ciphertypes ciphers[] = {
    {0,  nullptr,     "Program",  "SED"},
    {1,  "-SED",      "SED",      "SED"},
    {2,  "-SEDSHA",   "SED+SHA",  "SEDSHA"},
    {3,  "-CAST",     "CAST5",    "CAST128ED-CBC"},
    {4,  "-BLOWFISH", "BLOWFISH", "BLOWFISH-CBC"},
    {5,  "-AES",      "AES",      "AES256-CBC"},
    {6,  "-AESSHA",   "AES+SHA",  "AESSHA256-CBC"},
    // The CTCP layer registers this cipher as "FISH": the wire word has to be the same, or our
    // own FiSH messages would find no entry on the other side.
    {7,  nullptr,     "FiSH",     "FISH"},
    {-2, nullptr,     nullptr,    nullptr},
};
// clang-format on

namespace {

list_stru *crypt_list = nullptr;

const char allciphers[] = "SED, SEDSHA, CAST, BLOWFISH, AES or AESSHA";

// Shown wherever a key would be: always the same, so that not even its length shows.
const char kKeyMask[] = "<hidden>";

constexpr int kDefaultCipher = 1;  // SED

CryptStru *crypt_of(list_stru *entry) {
  return static_cast<CryptStru *>(entry->d);
}

const ciphertypes *cipher_row(int sed_type) {
  for (const ciphertypes *row = ciphers; row->sed_type != -2; row++)
    if (row->sed_type == sed_type) return row;
  return nullptr;
}

// The key block holds at least 64 bytes, so that a short key is read as NUL-padded.
size_t key_capacity(int passwdlen) {
  return passwdlen + 1 > 64 ? static_cast<size_t>(passwdlen) + 1 : 64;
}

void cleanse_string(char **text) {
  if (!*text) return;
  explicit_bzero(*text, strlen(*text));
  new_free(text);
}

void cleanse_fields(CryptStru *crypt) {
  cleanse_string(&crypt->serv);
  if (crypt->passwd) {
    explicit_bzero(crypt->passwd, key_capacity(crypt->passwdlen));
    new_free(&crypt->passwd);
  }
  crypt->passwdlen = 0;
  cleanse_string(&crypt->prog);
}

// The key material of the cipher from the typed password: AES takes the first 32 bytes,
// NUL-padded; SEDSHA and AESSHA the password's SHA-256 digest; the others the password itself.
void set_key(CryptStru *crypt, const char *passwd) {
  size_t length = strlen(passwd);
  int type = crypt->sed_type;
  size_t material = type == 2 || type == 5 || type == 6 ? 32 : length;
  size_t capacity = key_capacity(static_cast<int>(material));
  auto *key = static_cast<char *>(new_malloc(static_cast<uint32_t>(capacity)));
  memset(key, 0, capacity);
  if (type == 5)
    memcpy(key, passwd, length < 32 ? length : 32);
  else if (type == 2 || type == 6)
    sha256(passwd, length, reinterpret_cast<unsigned char *>(key));
  else
    memcpy(key, passwd, length);
  crypt->passwd = key;
  crypt->passwdlen = static_cast<int>(material);
}

const char *shown_server(const char *serv) {
  return serv ? serv : "<any>";
}

const char *shown_cipher(const CryptStru *crypt) {
  if (crypt->prog) return crypt->prog;
  const ciphertypes *row = cipher_row(crypt->sed_type);
  return row ? row->username : "";
}

void usage() {
  say("Usage: /ENCRYPT -TYPE nick passwd \"prog\"");
  say("       Where TYPE is %s", allciphers);
}

void list_entries(const char *command) {
  if (!crypt_list) {
    say("You are not ciphering messages with anyone.");
    return;
  }
  say("Your %ss:", command);
  for (list_stru *entry = crypt_list; entry; entry = entry->next) {
    const CryptStru *crypt = crypt_of(entry);
    say("You are ciphering messages with '%s' on '%s' using '%s' with the passwd '%s'.",
        entry->name, shown_server(crypt->serv), shown_cipher(crypt), kKeyMask);
  }
}

void remove_entry(const char *nick, const char *serv) {
  list_stru *entry = internal_is_crypted(nick, serv);
  if (!entry) {
    say("You are not ciphering messages with '%s' on '%s'.", nick, shown_server(serv));
    return;
  }
  remove_item_from_list(&crypt_list, entry);
  say("You will no longer cipher messages with '%s' on '%s'.", nick, shown_server(serv));
  cleanse_crypto_item(entry);
}

void set_entry(const char *nick, const char *serv, const char *passwd, const char *prog,
               int sed_type) {
  list_stru *entry = internal_is_crypted(nick, serv);
  if (entry) {
    remove_item_from_list(&crypt_list, entry);
    cleanse_fields(crypt_of(entry));
  } else {
    entry = static_cast<list_stru *>(new_malloc(sizeof(list_stru)));
    entry->next = nullptr;
    entry->name = nullptr;
    malloc_strcpy(&entry->name, nick);
    auto *crypt = static_cast<CryptStru *>(new_malloc(sizeof(CryptStru)));
    memset(crypt, 0, sizeof *crypt);
    entry->d = crypt;
  }
  CryptStru *crypt = crypt_of(entry);
  crypt->sed_type = prog ? 0 : sed_type;
  if (serv) malloc_strcpy(&crypt->serv, serv);
  if (prog) malloc_strcpy(&crypt->prog, prog);
  set_key(crypt, passwd);
  add_item_to_list(&crypt_list, entry);
  say("You will now cipher messages with '%s' on '%s' using '%s' with the passwd '%s'.", nick,
      shown_server(serv), shown_cipher(crypt), kKeyMask);
}

bool server_matches(const char *serv, int server, int pass) {
  switch (pass) {
    case 0:
      return serv && is_number(serv) && atoi(serv) == server;
    case 1:
      return serv && !my_stricmp(serv, get_server_name(server));
    case 2:
      return serv && !my_stricmp(serv, get_server_itsname(server));
    case 3:
      return serv && !my_stricmp(serv, get_server_group(server));
    default:
      return true;
  }
}

// The wire form of the first len bytes of text (and a NUL); false when enciphering fails.
bool wire_form(const char *text, size_t len, list_stru *entry, std::string *wire) {
  const ciphertypes *row = cipher_row(crypt_of(entry)->sed_type);
  if (!row)
    panic(1, "crypt_msg: ((Crypt *)(crypti->d))->sed_type == %d not supported.",
          crypt_of(entry)->sed_type);
  std::string plain(text, len);
  plain += '\0';
  size_t cipherlen = 0;
  char *cipher = cipher_message(plain.data(), plain.size(), entry, &cipherlen);
  explicit_bzero(plain.data(), plain.size());
  if (!cipher) return false;
  std::vector<char> quoted(cipherlen * 2 + 1);
  ssize_t n = ctcp_encoder(cipher, cipherlen, nullptr, 0, quoted.data(), quoted.size());
  wire->assign(1, '\001');
  wire->append(row->ctcpname);
  wire->push_back(' ');
  if (n > 0) {
    wire->append(quoted.data(), static_cast<size_t>(n));
  } else {
    yell("crypt_msg: Could not CTCP-enquote [%s]", cipher);
    wire->append(cipher, cipherlen);
  }
  *wire += '\001';
  new_free(&cipher);
  return true;
}

// n, or less so that text[n] begins a UTF-8 character. A text in another encoding has no such
// boundaries: after three steps back n stands.
size_t character_boundary(const char *text, size_t n) {
  for (size_t back = 0; back < 4 && back < n; back++)
    if ((static_cast<unsigned char>(text[n - back]) & 0xC0) != 0x80) return n - back;
  return n;
}

}  // namespace

// ---- ENCRYPT ------------------------------------------------------------------------------------

void encrypt_cmd(const char *command, char *args, const char *) {
  char *plain[3] = {nullptr, nullptr, nullptr};
  int plain_count = 0;
  int sed_type = kDefaultCipher;
  bool remove = false;
  char *rest = args;
  while (char *word = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"")) {
    if (*word == '-') {
      // -REMOVE and -CLEAR may be shortened; a cipher's option is a whole word.
      if (word[1] && !my_strnicmp(word, "-REMOVE", strlen(word))) {
        remove = true;
      } else if (word[1] && !my_strnicmp(word, "-CLEAR", strlen(word))) {
        clear_crypto_list();
      } else {
        const ciphertypes *row = ciphers;
        while (row->sed_type != -2 && !(row->flagname && !my_stricmp(row->flagname, word))) row++;
        if (row->sed_type == -2) {
          usage();
          return;
        }
        sed_type = row->sed_type;
      }
    } else if (plain_count == 3) {
      usage();
      return;
    } else {
      plain[plain_count++] = word;
    }
  }

  char *target = plain[0];
  char *passwd = plain[1];
  const char *prog = plain[2];
  if (!target) {
    list_entries(command);
    return;
  }
  const char *serv = nullptr;
  const char *nick = target;
  if (char *slash = strchr(target, '/')) {
    *slash = '\0';
    serv = target;
    nick = slash + 1;
  }
  if (!passwd || remove) {
    remove_entry(nick, serv);
  } else {
    set_entry(nick, serv, passwd, prog, sed_type);
  }
  if (passwd) explicit_bzero(passwd, strlen(passwd));
}

// ---- Lookups ------------------------------------------------------------------------------------

list_stru *is_crypted(const char *nick, int server, const char *ctcpname) {
  if (!crypt_list || !nick) return nullptr;
  int wanted = -1;
  if (ctcpname) {
    for (const ciphertypes *row = ciphers; row->sed_type != -2; row++)
      if (!my_stricmp(row->ctcpname, ctcpname)) wanted = row->sed_type;
    if (wanted == -1) return nullptr;
  }
  auto qualifies = [&](list_stru *entry) {
    if (my_stricmp(entry->name, nick)) return false;
    int type = crypt_of(entry)->sed_type;
    // A SED CTCP may come from any of our ciphers; the program's messages carry the word SED
    // too, so a program entry deciphers them.
    return wanted == -1 || type == wanted || wanted == 1;
  };
  for (int pass = 0; pass < 5; pass++)
    for (list_stru *entry = crypt_list; entry; entry = entry->next)
      if (qualifies(entry) && server_matches(crypt_of(entry)->serv, server, pass)) return entry;
  return nullptr;
}

list_stru *internal_is_crypted(const char *nick, const char *serv) {
  for (list_stru *entry = crypt_list; entry; entry = entry->next) {
    const char *entry_serv = crypt_of(entry)->serv;
    if (my_stricmp(entry->name, nick)) continue;
    if (!serv ? !entry_serv : entry_serv && !my_stricmp(entry_serv, serv)) return entry;
  }
  return nullptr;
}

// ---- Wire form ----------------------------------------------------------------------------------

char *crypt_msg(const char *text, list_stru *entry) {
  std::string wire;
  if (!wire_form(text, strlen(text), entry, &wire)) return nullptr;
  char *result = nullptr;
  malloc_strcpy(&result, wire.c_str());
  return result;
}

size_t crypt_msg_part(const char *text, list_stru *entry, size_t room, char **wire) {
  *wire = nullptr;
  size_t length = strlen(text);
  while (length > 0) {
    std::string form;
    if (!wire_form(text, length, entry, &form)) return 0;
    if (form.size() <= room) {
      malloc_strcpy(wire, form.c_str());
      return length;
    }
    // The wire form grows about in step with the text; its fixed part makes each estimate a little
    // short, so this always moves down.
    size_t next = length * room / form.size();
    if (next >= length) next = length - 1;
    length = character_boundary(text, next);
  }
  return 0;
}

char *decrypt_msg(const char *ciphertext, list_stru *entry) {
  size_t length = strlen(ciphertext);
  std::vector<char> bytes(length * 2 + 2);
  ssize_t n = length ? ctcp_decoder(ciphertext, length, nullptr, 0, bytes.data(), bytes.size()) : 0;
  if (n <= 0) {
    yell("decrypt_msg: Could not ctcp-dequote encrypted privmsg");
    return nullptr;
  }
  size_t textlen = 0;
  return decipher_message(bytes.data(), static_cast<size_t>(n), entry, &textlen);
}

// ---- Releasing ----------------------------------------------------------------------------------

void cleanse_crypto_item(list_stru *entry) {
  CryptStru *crypt = crypt_of(entry);
  cleanse_fields(crypt);
  new_free(&crypt);
  new_free(&entry->name);
  new_free(&entry);
}

void clear_crypto_list() {
  while (list_stru *entry = crypt_list) {
    crypt_list = entry->next;
    cleanse_crypto_item(entry);
  }
}
