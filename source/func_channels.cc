// The channel built-in functions.
#include "func_channels.h"

#include <cctype>

#include "alloc.h"
#include "channels.h"
#include "compare.h"
#include "dstring.h"
#include "function_args.h"
#include "server.h"
#include "window.h"
#include "words.h"

namespace {

// A list the channel layer built (null: none), handed over as the result.
char *list_result(char *list) {
  return list ? list : func_empty();
}

// $ischanop(), $ischanvoice() and $ishalfop(): nick first, then the channel.
char *nick_flag(char *input, int (*flag)(const char *channel, const char *nick)) {
  char *nick = next_func_word(&input);
  char *channel = next_func_word(&input);
  return func_integer(nick ? flag(channel, nick) : 0);
}

// One answer per channel word, joined by blanks; with no word, the current channel's answer.
template <typename Answer>
char *per_channel(char *input, Answer answer) {
  char *result = nullptr;
  malloc_strcpy(&result, "");
  char *channel = next_func_word(&input);
  if (!channel) {
    std::string text = answer(nullptr);
    malloc_strcpy(&result, text.c_str());
    return result;
  }
  for (; channel; channel = next_func_word(&input))
    malloc_strcat_word(&result, " ", answer(channel).c_str(), 3);
  return result;
}

}  // namespace

char *function_ischannel(char *input) {
  char *word = next_func_word(&input);
  return func_integer(word && is_channel(word) ? 1 : 0);
}

char *function_ischanop(char *input) {
  return nick_flag(input, is_chanop);
}

char *function_ischanvoice(char *input) {
  if (!*skip_spaces(input)) return func_empty();
  return nick_flag(input, is_chanvoice);
}

char *function_ishalfop(char *input) {
  if (!*skip_spaces(input)) return func_empty();
  return nick_flag(input, is_halfop);
}

char *function_channel(char *input) {
  return scan_channel(next_func_word(&input));
}

// $onchannel(#chan) -> "alice bob"; $onchannel(alice #chan) -> 1
char *function_onchannel(char *input) {
  char *first = next_func_word(&input);
  if (char *nicks = create_nick_list(first, from_server)) return nicks;
  char *channel = next_func_word(&input);
  if (!first || !channel) return func_empty();
  return func_integer(is_on_channel(channel, first));
}

char *function_numonchannel(char *input) {
  return func_integer(number_on_channel(next_func_word(&input), from_server));
}

char *function_chops(char *input) {
  return list_result(create_chops_list(next_func_word(&input), from_server));
}

char *function_nochops(char *input) {
  return list_result(create_nochops_list(next_func_word(&input), from_server));
}

char *function_channelmode(char *input) {
  return per_channel(input, [](const char *channel) -> std::string {
    const char *modes = get_channel_mode(channel, from_server);
    return modes && *modes ? modes : "*";
  });
}

char *function_key(char *input) {
  return per_channel(input, [](const char *channel) -> std::string {
    const char *key = get_channel_key(channel, from_server);
    return *key ? key : "*";
  });
}

char *function_channellimit(char *input) {
  return per_channel(input, [](const char *channel) {
    return std::to_string(get_channel_limit(channel, from_server));
  });
}

char *function_chankey(char *input) {
  int server = static_cast<int>(next_func_integer(&input));
  return func_result(get_channel_key(next_func_word(&input), server));
}

char *function_channelsyncing(char *input) {
  char *channel = next_func_word(&input);
  char *desc = next_func_word(&input);
  int server = desc ? str_to_servref(desc) : from_server;
  if (server < 0) return func_integer(0);
  return func_integer(channel_is_syncing(channel, server) ? 1 : 0);
}

// $mychannels() the current server's; $mychannels(1) server 1's; $mychannels(chat) those of the
// server of the window named chat (or of the window "x" for "#x").
char *function_channels(char *input) {
  char *word = next_func_word(&input);
  int server = from_server;
  if (word && isdigit(static_cast<unsigned char>(*word))) {
    server = static_cast<int>(strtol(word, nullptr, 10));
  } else if (word) {
    int window = lookup_window(word);
    if (window < 1 && *word == '#') window = lookup_window(word + 1);
    server = window < 1 ? -1 : get_window_server(window);
  }
  return create_channel_list(server);
}
