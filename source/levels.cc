// Message levels: the level table with its aliases, level masks, and the text form of a level
// list.
#include "levels.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "output.h"
#include "panic.h"
#include "utf8.h"
#include "words.h"

// Keeps a growing table that ties level names to numbers, and turns sets of those numbers into
// two-word bit masks and back into text. The table drives both directions: parsing looks names up
// in it, while printing walks it in number order. init_levels must run before the level globals
// mean anything, since they get their numbers from the order in which names are added. LEVEL_NONE
// and LEVEL_ALL are special values rather than table rows, so the mask and text functions test for
// them before treating a level as a bit position.
int LEVEL_NONE = 0;
int LEVEL_ALL = 0x7FFFFFFF;
// Zero until init_levels runs, which equals LEVEL_NONE; passing one to mask_set before then would
// clear the mask instead of adding a level.
int LEVEL_OTHER, LEVEL_PUBLIC, LEVEL_MSG, LEVEL_NOTICE, LEVEL_WALL, LEVEL_WALLOP, LEVEL_OPNOTE,
    LEVEL_SNOTE, LEVEL_ACTION, LEVEL_DCC, LEVEL_CTCP, LEVEL_INVITE, LEVEL_JOIN, LEVEL_NICK,
    LEVEL_TOPIC, LEVEL_PART, LEVEL_QUIT, LEVEL_KICK, LEVEL_MODE, LEVEL_OPERWALL, LEVEL_SYSERR,
    LEVEL_USER1, LEVEL_USER2, LEVEL_USER3, LEVEL_USER4, LEVEL_USER5, LEVEL_USER6, LEVEL_USER7,
    LEVEL_USER8, LEVEL_USER9, LEVEL_USER10;

namespace {

// Level n lives in bit n-1, so 63 levels leave the top bit of the second word to no level. Only
// the whole-mask operations fill that bit.
constexpr int kMaxLevel = 63;
constexpr size_t kMaskTextSize = 512;

// One name of a level: its own entry comes first among those holding its number, and own entries
// appear in number order; aliases may stand between them.
struct LevelEntry {
  char *name;  // client allocator, never freed while the table lives
  int level;
};

std::vector<LevelEntry> level_bucket;
// The number the next new level gets. Aliases do not use one up, and 64 means the table is full.
int next_level = 1;

struct BuiltinLevel {
  const char *name;
  int *global;
};

// The numbers follow from this order.
// clang-format off
constexpr BuiltinLevel builtin_levels[] = {
    {"OTHER", &LEVEL_OTHER},       {"PUBLICS", &LEVEL_PUBLIC},   {"MSGS", &LEVEL_MSG},
    {"NOTICES", &LEVEL_NOTICE},    {"WALLS", &LEVEL_WALL},       {"WALLOPS", &LEVEL_WALLOP},
    {"OPNOTES", &LEVEL_OPNOTE},    {"SNOTES", &LEVEL_SNOTE},     {"ACTIONS", &LEVEL_ACTION},
    {"DCCS", &LEVEL_DCC},          {"CTCPS", &LEVEL_CTCP},       {"INVITES", &LEVEL_INVITE},
    {"JOINS", &LEVEL_JOIN},        {"NICKS", &LEVEL_NICK},       {"TOPICS", &LEVEL_TOPIC},
    {"PARTS", &LEVEL_PART},        {"QUITS", &LEVEL_QUIT},       {"KICKS", &LEVEL_KICK},
    {"MODES", &LEVEL_MODE},        {"OPERWALL", &LEVEL_OPERWALL}, {"SYSERR", &LEVEL_SYSERR},
    {"USER1", &LEVEL_USER1},       {"USER2", &LEVEL_USER2},      {"USER3", &LEVEL_USER3},
    {"USER4", &LEVEL_USER4},       {"USER5", &LEVEL_USER5},      {"USER6", &LEVEL_USER6},
    {"USER7", &LEVEL_USER7},       {"USER8", &LEVEL_USER8},      {"USER9", &LEVEL_USER9},
    {"USER10", &LEVEL_USER10},
};
// clang-format on

void append_entry(const char *name, int level) {
  LevelEntry entry = {nullptr, level};
  malloc_strcpy(&entry.name, name);
  // The vector copies only the pointer, and LevelEntry has no destructor, so the name must be
  // freed explicitly, as init_levels does.
  level_bucket.push_back(entry);
}

// True when word is a non-empty prefix of name, ignoring case ("AL" of "ALL").
bool is_prefix_of(const char *word, const char *name) {
  return my_strnicmp(name, word, quick_code_point_count(word)) == 0;
}

// Calls visit(entry) for each level's own entry, in number order, aliases skipped.
template <typename Visit>
void for_each_own_level(Visit visit) {
  int expected = 1;
  for (const LevelEntry &entry : level_bucket) {
    // With OTHER=1, CRAP=1, PUBLICS=2, the count moves to 2 after OTHER, so CRAP no longer matches
    // and is passed over.
    if (entry.level != expected) continue;
    expected++;
    visit(entry);
  }
}

// Appends text to a static buffer of kMaskTextSize bytes, cutting it at the buffer's end.
void append_cut(char *buffer, const char *text) {
  size_t used = strlen(buffer);
  // strncat writes its terminator beyond the count it is given, so one byte is held back: 511
  // characters used leaves room for 0.
  size_t room = kMaskTextSize - 1 - used;
  strncat(buffer, text, room);
}

char *new_string(const char *text) {
  return malloc_strcdup(1, text);
}

char *new_number(long number) {
  return malloc_sprintf(nullptr, "%ld", number);
}

// The next extended, dequoted word of *rest; null when none is left.
char *next_word(char **rest) {
  return universal_next_arg_count(*rest, rest, 1, 1, 1, "\"");
}

}  // namespace

// ---- Mask operations ----------------------------------------------------------------------------

void mask_set(Mask *mask, int level) {
  if (level == LEVEL_NONE) {
    mask->__bits[0] = mask->__bits[1] = 0;
  } else if (level == LEVEL_ALL) {
    mask->__bits[0] = mask->__bits[1] = 0xFFFFFFFFu;
  } else if (level >= 1 && level <= kMaxLevel) {
    // Level 33 becomes bit 0 of word 1. Other levels outside 1 to 63 leave the mask unchanged.
    mask->__bits[(level - 1) / 32] |= 1u << ((level - 1) % 32);
  }
}

void mask_unset(Mask *mask, int level) {
  if (level == LEVEL_NONE) {
    // Mirror of mask_set: taking away NONE fills the mask, taking away ALL empties it.
    mask->__bits[0] = mask->__bits[1] = 0xFFFFFFFFu;
  } else if (level == LEVEL_ALL) {
    mask->__bits[0] = mask->__bits[1] = 0;
  } else if (level >= 1 && level <= kMaxLevel) {
    mask->__bits[(level - 1) / 32] &= ~(1u << ((level - 1) % 32));
  }
}

int mask_isset(const Mask *mask, int level) {
  if (level == LEVEL_NONE) return mask->__bits[0] == 0 && mask->__bits[1] == 0;
  // Demands all 64 bits, so setting the 63 levels one by one does not read as ALL, whereas
  // removing one level from ALL and adding it back does.
  if (level == LEVEL_ALL) return mask->__bits[0] == 0xFFFFFFFFu && mask->__bits[1] == 0xFFFFFFFFu;
  if (level < 0) return 0;
  if (level <= kMaxLevel) return (mask->__bits[(level - 1) / 32] >> ((level - 1) % 32)) & 1;
  // Out of range above gives -1, which is true in a plain condition; callers compare with 1 when
  // that matters.
  return -1;
}

// ---- The level table ----------------------------------------------------------------------------

void init_levels() {
  // Names handed out by level_to_str point into these entries and dangle after this loop.
  for (LevelEntry &entry : level_bucket) new_free(&entry.name);
  level_bucket.clear();
  next_level = 1;
  LEVEL_NONE = 0;
  for (const BuiltinLevel &builtin : builtin_levels) {
    *builtin.global = add_new_level(builtin.name);
    // The alias must follow its level's own entry, because the first entry with a number supplies
    // the printed name.
    if (builtin.global == &LEVEL_OTHER) add_new_level_alias(LEVEL_OTHER, "CRAP");
  }
  LEVEL_ALL = 0x7FFFFFFF;
}

int str_to_level(const char *name) {
  if (name == nullptr) return -1;
  int count = quick_code_point_count(name);
  for (const LevelEntry &entry : level_bucket) {
    // The first entry that starts with the given name wins, so table order settles short forms:
    // "M" finds MSGS, not MODES.
    if (my_strnicmp(entry.name, name, count) == 0) return entry.level;
  }
  return -1;
}

const char *level_to_str(int level) {
  if (level == LEVEL_NONE) return "NONE";
  if (level == LEVEL_ALL) return "ALL";
  for (const LevelEntry &entry : level_bucket) {
    if (entry.level == level) return entry.name;
  }
  return "";
}

int add_new_level(const char *name) {
  // The lookup accepts prefixes, so adding "JOIN" returns the number of JOINS and creates nothing.
  // USER1 must therefore be added before USER10, or it would be taken for a short form of it.
  int existing = str_to_level(name);
  if (existing != -1) return existing;
  if (next_level > kMaxLevel) return -1;
  append_entry(name, next_level);
  return next_level++;
}

// The level must already have its own entry; otherwise for_each_own_level could take the alias for
// it.
int add_new_level_alias(int level, const char *name) {
  int existing = str_to_level(name);
  if (existing != -1) return existing;
  append_entry(name, level);
  return level;
}

char *get_all_levels() {
  if (level_bucket.empty()) return nullptr;
  std::string names;
  for_each_own_level([&](const LevelEntry &entry) {
    if (!names.empty()) names += ' ';
    names += entry.name;
  });
  return new_string(names.c_str());
}

// "PUBLICS,MSGS -JOINS": blank-separated words, each a comma list; later elements win.
int str_to_mask(Mask *mask, const char *text, char **rejects) {
  // Cleared before anything can return, so null text yields an empty mask.
  mask_set(mask, LEVEL_NONE);
  if (text == nullptr) return 0;
  if (rejects == nullptr || *rejects != nullptr)
    panic(0, "str_to_mask: rejects must be a pointer to null");

  std::string_view copy(text);
  size_t pos = 0;
  while (pos < copy.size()) {
    // The cast is needed because isspace is undefined for negative char values, which UTF-8 bytes
    // can be.
    if (isspace(static_cast<unsigned char>(copy[pos])) || copy[pos] == ',') {
      pos++;
      continue;
    }
    size_t end = pos;
    while (end < copy.size() && copy[end] != ',' && !isspace(static_cast<unsigned char>(copy[end])))
      end++;
    std::string element(copy.substr(pos, end - pos));
    pos = end;

    // ALL and NONE come before the table, so "A" is ALL here, not ACTIONS.
    if (is_prefix_of(element.c_str(), "ALL")) {
      mask_set(mask, LEVEL_ALL);
      continue;
    }
    if (is_prefix_of(element.c_str(), "NONE")) {
      // Wipes what came before: "PUBLICS,NONE,MSGS" leaves only MSGS. "NO" also lands here, while
      // "NOT" reaches NOTICES.
      mask_set(mask, LEVEL_NONE);
      continue;
    }
    bool remove = element[0] == '-';
    const char *name = element.c_str() + (remove ? 1 : 0);
    int level = str_to_level(name);
    if (level == -1) {
      // An unknown name is collected without its minus sign and parsing goes on, so a -1 result
      // still comes with the accepted levels in the mask.
      malloc_strcat_word(rejects, " ", name, 0);
    } else if (remove) {
      mask_unset(mask, level);
    } else {
      mask_set(mask, level);
    }
  }
  return *rejects != nullptr ? -1 : 0;
}

const char *mask_to_str(const Mask *mask) {
  if (mask_isset(mask, LEVEL_ALL)) return "ALL";
  if (mask_isset(mask, LEVEL_NONE)) return "NONE";

  // Static storage: the returned text is overwritten by the next call that builds a list, so
  // callers copy what they keep.
  static char positive[kMaskTextSize];
  static char negative[kMaskTextSize];
  positive[0] = 0;
  strcpy(negative, "ALL");
  for_each_own_level([&](const LevelEntry &entry) {
    if (mask_isset(mask, entry.level) == 1) {
      if (positive[0] != 0) append_cut(positive, " ");
      append_cut(positive, entry.name);
    } else {
      append_cut(negative, " -");
      append_cut(negative, entry.name);
    }
  });
  // The shorter form wins and a tie goes to the positive one. Without JOINS alone, "ALL -JOINS"
  // beats naming the other levels.
  return strlen(negative) < strlen(positive) ? negative : positive;
}

void standard_level_warning(const char *who, char **rejects) {
  if (*rejects == nullptr || **rejects == 0) return;
  say("%s ignored the these unsupported levels: %s", who, *rejects);
  char *all = get_all_levels();
  say("The valid levels are: %s", all != nullptr ? all : "");
  new_free(&all);
  // Frees the caller's list once it has been printed.
  new_free(rejects);
}

// ---- $levelctl() --------------------------------------------------------------------------------

char *levelctl(char *input) {
  char *rest = input;
  char *op = next_word(&rest);
  if (op == nullptr) return new_string("");

  // Two letters are compared because LEVELS and LOOKUP, like ADD and ALIAS, share their first.
  if (my_strnicmp(op, "LEVELS", 2) == 0) {
    char *all = get_all_levels();
    return all != nullptr ? all : new_string("");
  }
  if (my_strnicmp(op, "ADD", 2) == 0) {
    char *name = next_word(&rest);
    if (name == nullptr) return new_string("");
    return new_number(add_new_level(name));
  }
  if (my_strnicmp(op, "ALIAS", 2) == 0) {
    char *old_name = next_word(&rest);
    char *new_name = next_word(&rest);
    if (old_name == nullptr || new_name == nullptr) return new_string("");
    int level = str_to_level(old_name);
    if (level != -1) add_new_level_alias(level, new_name);
    // Answers with the old name's level, or -1 if it is unknown.
    return new_number(level);
  }
  if (my_strnicmp(op, "LOOKUP", 2) == 0) {
    char *what = next_word(&rest);
    if (what == nullptr) return new_string("");
    if (!is_number(what)) return new_number(str_to_level(what));
    long long number = strtoll(what, nullptr, 10);
    // strtoll saturates on overflow, so huge input is also caught here, before the cast to int
    // could change its value.
    if (number < INT_MIN || number > INT_MAX) return new_string("");
    return new_string(level_to_str(static_cast<int>(number)));
  }
  if (my_strnicmp(op, "NORMALIZE", 1) == 0) {
    if (is_string_empty(rest)) return new_string("");
    Mask mask;
    char *rejects = nullptr;
    str_to_mask(&mask, rest, &rejects);
    new_free(&rejects);
    // Copied out of the static buffer, since the caller gets an allocated string. Names come out
    // in number order: "JOINS,PUBLICS" gives "PUBLICS JOINS".
    return new_string(mask_to_str(&mask));
  }
  return new_string("");
}
