// The window and display built-in functions.
#include "func_windows.h"

#include <string>

#include "alloc.h"
#include "channels.h"
#include "compare.h"
#include "display_line.h"
#include "dstring.h"
#include "function_args.h"
#include "levels.h"
#include "linebreak.h"
#include "output.h"
#include "screen.h"
#include "server.h"
#include "term.h"
#include "window.h"
#include "window_targets.h"
#include "window_update.h"
#include "words.h"

namespace {

// Calls each(window) for every window in traversal order until it returns true; that window's
// internal refnum, or -1 when none.
template <typename Each>
int find_window(Each each) {
  // The traversal starts from 0 and updates window itself. A callback that returns false each time
  // turns the search into a visit of all windows, as $currchans() and $notifywindows() do.
  for (int window = 0; traverse_all_windows2(&window);)
    if (each(window)) return window;
  return -1;
}

// The user refnum of an internal one, -1 staying -1.
char *window_result(int window) {
  // Values below 1 are not looked up, so both 0 and -1 come out as -1.
  return func_integer(window < 1 ? -1 : get_window_user_refnum(window));
}

// Some level 1 to 63 set in both masks.
bool masks_meet(const Mask &a, const Mask &b) {
  // One shared level is enough, and the loop ends at the first.
  for (int level = 1; level < 64; level++)
    if (mask_isset(&a, level) == 1 && mask_isset(&b, level) == 1) return true;
  return false;
}

}  // namespace

char *function_winchan(char *input) {
  char *word = next_func_word(&input);
  // With no word, the answer is the channel of window 0, or an empty text if it has none.
  if (!word || !*word) {
    const char *channel = get_window_echannel(0);
    return func_result(channel ? channel : "");
  }
  // The kind of word decides the kind of answer: a channel name gives a window number, while
  // anything else is looked up as a window and gives that window's channel.
  if (is_channel(word)) {
    char *desc = input ? skip_spaces(input) : nullptr;
    // The server after the channel is optional; without one from_server is used.
    int server = desc && *desc ? str_to_servref(desc) : from_server;
    return window_result(get_channel_window(word, server));
  }
  int window = lookup_window(word);
  if (window < 1) return func_empty();
  const char *channel = get_window_echannel(window);
  return func_result(channel ? channel : "");
}

char *function_querywin(char *input) {
  char *nick = next_func_word(&input);
  bool given = false;
  int server = static_cast<int>(next_func_integer(&input, &given));
  // A negative server, whether typed or set here for a missing one, matches windows on all
  // servers.
  if (!given) server = -1;
  if (!nick) return func_integer(-1);
  return window_result(find_window([&](int window) {
    const char *query = get_window_equery(window);
    // The null test comes first because a window may have no query to compare.
    return query && !my_stricmp(query, nick) && (server < 0 || get_window_server(window) == server);
  }));
}

char *function_iscurchan(char *input) {
  char *channel = next_func_word(&input);
  if (!channel) return func_integer(0);
  int found = find_window([&](int window) {
    const char *current = get_window_echannel(window);
    // Both the server and the name must match, so the same channel name on another server does not
    // count.
    return get_window_server(window) == from_server && current && !my_stricmp(current, channel);
  });
  // A match gives a positive refnum and a failed search -1, reduced here to 1 or 0.
  return func_integer(found > 0 ? 1 : 0);
}

// $currchans() -> "\"0 #a\" \"1 #b\""
char *function_currchans(char *input) {
  bool given = false;
  int server = static_cast<int>(next_func_integer(&input, &given));
  // A typed -1 means from_server, while a missing server is different: given stays false and the
  // windows of all servers are listed.
  if (server == -1) server = from_server;
  char *result = func_empty();
  find_window([&](int window) {
    const char *channel = get_window_echannel(window);
    int its_server = get_window_server(window);
    if (channel && (!given || its_server == server)) {
      // The quotes keep server and channel together as one word of the resulting list.
      std::string entry = "\"" + std::to_string(its_server) + " " + channel + "\"";
      malloc_strcat_wordlist(&result, " ", entry.c_str());
    }
    // Returning false keeps the traversal going, so every window is visited.
    return false;
  });
  return result;
}

char *function_notifywindows(char *) {
  char *result = func_empty();
  find_window([&](int window) {
    if (get_window_notified(window))
      malloc_strcat_word(&result, " ", std::to_string(get_window_user_refnum(window)).c_str(), 0);
    // As in $currchans(), false makes the search visit all windows.
    return false;
  });
  return result;
}

char *function_serverwin(char *input) {
  bool given = false;
  int server = static_cast<int>(next_func_integer(&input, &given));
  if (!given) server = from_server;
  int window = get_server_current_window(server);
  // A value below 1 is passed on as it is; window_result would turn a 0 into -1.
  return window < 1 ? func_integer(window) : window_result(window);
}

// $levelwindow(0 MSGS,NOTICES) -> the refnum of the first window of server 0 showing either
char *function_levelwindow(char *input) {
  int server = static_cast<int>(next_func_integer(&input));
  Mask wanted{};
  char *rejects = nullptr;
  str_to_mask(&wanted, input, &rejects);
  // The rejected names are released unread, so they do not affect the result.
  new_free(&rejects);
  bool dcc = mask_isset(&wanted, LEVEL_DCC) == 1;
  return window_result(find_window([&](int window) {
    Mask shown{};
    get_window_mask(window, &shown);
    // This test comes before the server comparison, so when DCC is wanted, a window showing it
    // matches whatever its server is.
    if (dcc && mask_isset(&shown, LEVEL_DCC) == 1) return true;
    // For the other levels the window must belong to the given server and share at least one level
    // with the request.
    return get_window_server(window) == server && masks_meet(wanted, shown);
  }));
}

char *function_geom(char *input) {
  char *word = next_func_word(&input);
  // No word means window 0, which is therefore accepted below, unlike in $winchan(). A failed
  // look-up is negative and ends the test before the geometry is asked for.
  int window = word ? lookup_window(word) : 0;
  int columns = 0, lines = 0;
  if (window < 0 || get_window_geometry(window, &columns, &lines) != 0) return func_empty();
  char *result = nullptr;
  malloc_sprintf(&result, "%d %d", columns, lines);
  return result;
}

char *function_status(char *input) {
  int window = static_cast<int>(next_func_integer(&input));
  int line = static_cast<int>(next_func_integer(&input));
  char *text = get_window_status_line(window, line);
  // The status line is returned directly, and a null one becomes the empty result.
  return text ? text : func_empty();
}

// An empty text still takes one line when it is shown, hence at least 1.
char *function_numlines(char *input) {
  intmax_t width = next_func_integer(&input);
  if (width < 1) return func_empty();
  // The limit is applied before the cast, so a huge width cannot turn negative.
  if (width > INT32_MAX) width = INT32_MAX;
  char *normal = new_normalize_string(input ? input : "", 0, display_line_mangler);
  int lines = 0;
  // Only the count stored in lines is wanted here. The text is broken at one column less than
  // asked: a width of 80 passes 79.
  prepare_display(-1, normal, static_cast<int>(width) - 1, &lines, 0);
  new_free(&normal);
  return func_integer(lines < 1 ? 1 : lines);
}

char *function_isdisplaying(char *) {
  return func_integer(get_window_display() ? 1 : 0);
}

// $getcap(TERM acsc) -> the line-drawing pairs
char *function_getcap(char *input) {
  char *term = next_func_word(&input);
  // The first word must be TERM in any case; a nonzero comparison means it differs.
  if (!term || my_stricmp(term, "TERM")) return func_empty();
  char *name = next_func_word(&input);
  bool given = false;
  int query = static_cast<int>(next_func_integer(&input));
  int output = static_cast<int>(next_func_integer(&input, &given));
  // given tells a missing output argument, which defaults to 1, from a typed 0.
  if (!given) output = 1;
  // Both the name and get_term_capability itself are tested before the call; if either is null the
  // result is empty.
  const char *answer =
      name && get_term_capability ? get_term_capability(name, query, output) : nullptr;
  return func_result(answer ? answer : "");
}
