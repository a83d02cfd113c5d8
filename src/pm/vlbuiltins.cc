// The front end's own script functions and commands: the last click, the executable's directory,
// user@host lookups, the menus, the window title, and the names that scripts written for a richer
// front end call, accepted here and ignored.
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "channels.h"
#include "control.h"
#include "function_args.h"
#include "functions.h"
#include "pmglue.h"
#include "server.h"
#include "symbol_table.h"
#include "vlmenu.h"
#include "words.h"

namespace {

constexpr size_t kExePathMax = 1024;

bool menus_enabled() {
  return std::getenv("VNTL_MENU") != nullptr;
}

char *next_word(char **rest) {
  return *rest ? universal_next_arg_count(*rest, rest, 1, 0, 0, "\"") : nullptr;
}

// The next word with its double quotes taken off.
char *next_label(char **rest) {
  return *rest ? universal_next_arg_count(*rest, rest, 1, 1, 1, "\"") : nullptr;
}

bool is_blank(const char *text) {
  return !text || !*text || std::strspn(text, " \t") == std::strlen(text);
}

// ---- Functions ----------------------------------------------------------------------------------
char *function_lastclickline(char *) {
  return func_integer(pm_last_click_line.load());
}

char *function_exedir(char *) {
  char path[kExePathMax + 1];
  ssize_t len = readlink("/proc/self/exe", path, kExePathMax);
  if (len <= 0) return func_result(".");
  path[len] = 0;
  for (char *c = path; *c; c++)
    if (*c == '\\') *c = '/';
  if (char *slash = std::strrchr(path, '/')) *slash = 0;
  return func_result(path);
}

char *function_drivetype(char *) {
  return func_result("hpfs");
}

// $uh(nick) or $uh(#channel nick): the user@host known for the nick, on that channel when one is
// named, else on any channel of the current server.
char *function_uh(char *input) {
  if (is_blank(input)) return func_empty();
  char *rest = input;
  char *first = next_label(&rest);
  const char *channel = nullptr, *nick = first;
  if (first && is_channel(first)) {
    channel = first;
    nick = next_label(&rest);
  }
  if (!nick || !*nick) return func_empty();
  const char *userhost = fetch_userhost(from_server, channel, nick);
  return func_result(userhost ? userhost : "");
}

char *function_newwindow(char *) {
  return func_result("0");
}

char *function_winitem(char *) {
  return func_empty();
}

// $menucontrol(menu refnum what value): "1" when the item was there to change.
char *function_menucontrol(char *input) {
  if (!menus_enabled()) return func_empty();
  char *rest = input;
  char *menu = next_func_word(&rest);
  char *refnum_word = next_func_word(&rest);
  char *what = next_func_word(&rest);
  if (!menu || !what) return func_empty();
  int refnum = refnum_word ? static_cast<int>(std::strtol(refnum_word, nullptr, 10)) : -1;
  const char *value = rest ? rest + std::strspn(rest, " \t") : nullptr;
  return func_result(vlmenu_set_item(menu, refnum, what, value) ? "1" : "");
}

// ---- Commands -----------------------------------------------------------------------------------
// MENU name, MENU -name
void menu_cmd(const char *, char *args, const char *) {
  if (!menus_enabled()) return;
  char *rest = args;
  char *name = next_word(&rest);
  if (!name) return;
  if (*name == '-')
    vlmenu_remove(name + 1);
  else
    vlmenu_create(name);
}

// MENUITEM menu [-flags ...] [refnum] label [command]
//   MENUITEM Main -cn 5 Away {away gone}
//   MENUITEM Main "Join #zelk" /join #zelk
//   MENUITEM Main separator
void menuitem_cmd(const char *, char *args, const char *) {
  if (!menus_enabled()) return;
  char *rest = args;
  char *menu = next_word(&rest);
  if (!menu) return;
  int flags = 0;
  while (rest && *rest == '-') {
    for (char *letter = next_word(&rest) + 1; *letter; letter++) {
      switch (*letter) {
        case 'c':
          flags |= kVlChecked;
          break;
        case 'n':
          flags |= kVlDisabled;
          break;
        case 'b':
          flags |= kVlBreak;
          break;
        case 'd':
          flags |= kVlD;
          break;
        default:
          break;
      }
    }
  }
  int refnum = -1;
  if (rest && *rest >= '0' && *rest <= '9')
    refnum = static_cast<int>(std::strtol(next_word(&rest), nullptr, 10));
  char *label = next_label(&rest);
  if (!label) return;
  if (!strcasecmp(label, "separator")) {
    vlmenu_add_item(menu, nullptr, nullptr, kVlSeparator, refnum);
    return;
  }
  const char *command = "";
  if (rest && *rest == '{') {
    char *group = rest;
    command = next_expr_failok(&group, '{');
    if (!command) command = rest;
  } else if (rest) {
    command = rest;
  }
  vlmenu_add_item(menu, label, command, flags, refnum);
}

// SUBMENU menu submenu [-words ...] [label]
void submenu_cmd(const char *, char *args, const char *) {
  if (!menus_enabled()) return;
  char *rest = args;
  char *menu = next_word(&rest);
  char *submenu = next_word(&rest);
  if (!menu || !submenu) return;
  while (rest && *rest == '-') next_word(&rest);
  char *label = next_label(&rest);
  vlmenu_add_submenu(menu, submenu, label ? label : submenu, 0);
}

void titlebar_cmd(const char *, char *args, const char *) {
  if (!is_blank(args)) pm_set_titlebar(args);
}

// Features of a richer front end: the commands exist so that scripts using them run.
void ignored_cmd(const char *, char *, const char *) {}
constexpr BuiltinCommand nicklist_cmd = ignored_cmd;
constexpr BuiltinCommand statusbar_cmd = ignored_cmd;
constexpr BuiltinCommand mmpm_cmd = ignored_cmd;
constexpr BuiltinCommand urlfeed_cmd = ignored_cmd;
constexpr BuiltinCommand codepage_cmd = ignored_cmd;

}  // namespace

void vintrel_register_builtins() {
  add_builtin_func_alias("LASTCLICKLINE", function_lastclickline);
  add_builtin_func_alias("EXEDIR", function_exedir);
  add_builtin_func_alias("DRIVETYPE", function_drivetype);
  add_builtin_func_alias("UH", function_uh);
  add_builtin_func_alias("NEWWINDOW", function_newwindow);
  add_builtin_func_alias("WINITEM", function_winitem);
  add_builtin_func_alias("MENUCONTROL", function_menucontrol);
  add_builtin_cmd_alias("MENU", menu_cmd);
  add_builtin_cmd_alias("MENUITEM", menuitem_cmd);
  add_builtin_cmd_alias("SUBMENU", submenu_cmd);
  add_builtin_cmd_alias("NICKLIST", nicklist_cmd);
  add_builtin_cmd_alias("TITLEBAR", titlebar_cmd);
  add_builtin_cmd_alias("STATUSBAR", statusbar_cmd);
  add_builtin_cmd_alias("MMPM", mmpm_cmd);
  add_builtin_cmd_alias("URLFEED", urlfeed_cmd);
  add_builtin_cmd_alias("CODEPAGE", codepage_cmd);
}
