// The ISUPPORT tokens of each server.
#include "isupport.h"

#include "alist.h"
#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "server.h"
#include "window_update.h"

namespace {

// The data of one a005 item.
struct A005_item {
  char *name;
  char *value;
};

void free_item(A005_item *item) {
  new_free(&item->name);
  new_free(&item->value);
  new_free(&item);
}

// Only "ascii" asks for plain ASCII folding; every other mapping (rfc1459, strict-rfc1459, ...)
// folds {|}~ with []\^ as well.
void apply_casemapping(Server *s, const char *setting, const char *value) {
  if (my_stricmp(setting, "CASEMAPPING")) return;
  s->stricmp_table = value && !my_stricmp(value, "ascii") ? 0 : 1;
}

}  // namespace

// "CHANTYPES", "#&" sets; "-CHANTYPES" arrives as a null value and removes.
void set_server_005(int refnum, const char *setting, const char *value) {
  Server *s = get_server(refnum);
  if (!s || !setting) return;
  if (!value || !*value) {
    if (auto *item = static_cast<A005_item *>(alist_lookup(&s->a005, setting, 0, 1)))
      free_item(item);
    apply_casemapping(s, setting, nullptr);
  } else {
    auto *item = static_cast<A005_item *>(alist_lookup(&s->a005, setting, 0, 0));
    if (item) {
      malloc_strcpy(&item->value, value);
    } else {
      item = static_cast<A005_item *>(new_malloc(sizeof(A005_item)));
      item->name = nullptr;
      item->value = nullptr;
      malloc_strcpy(&item->name, setting);
      malloc_strcpy(&item->value, value);
      add_to_alist(&s->a005, setting, item);
    }
    apply_casemapping(s, setting, value);
  }
  update_all_status();
}

const char *get_server_005(int refnum, const char *name) {
  Server *s = get_server(refnum);
  if (!s || !name) return nullptr;
  auto *item = static_cast<A005_item *>(alist_lookup(&s->a005, name, 0, 0));
  return item ? item->value : nullptr;
}

void destroy_005(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return;
  while (s->a005.max > 0) free_item(static_cast<A005_item *>(alist_pop(&s->a005, 0)));
  new_free(&s->a005.list);
  s->a005.total_max = 0;
}
