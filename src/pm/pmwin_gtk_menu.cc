// The menu windows of the GTK window: a GtkMenuBar for an action bar, a GtkMenu for a pull-down,
// one GtkMenuItem per item (a GtkSeparatorMenuItem for a separator, a GtkCheckMenuItem once the
// item has been checked), and a chosen item handed back to the layer.
//
// The widgets carry only window handles and item identifiers, never pointers into the layer, so
// an item chosen just as its menu goes away finds nothing and does nothing.
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <vector>

#include "pmwin_gtk.h"
#include "pmwin_menu.h"

namespace {

// One menu window as GTK shows it. Window thread only.
struct ShownMenu {
  GtkWidget *shell = nullptr;  // our own reference, dropped when the menu window goes
  bool bar = false;
  std::vector<GtkWidget *> items;  // in the layer's order
  std::vector<bool> breaks;        // per item: it starts a new column (pull-downs only)
};

std::map<HWND, ShownMenu> &shown() {
  static auto *by_window = new std::map<HWND, ShownMenu>;
  return *by_window;
}

ShownMenu *find_shown(HWND menu) {
  auto it = shown().find(menu);
  return it == shown().end() ? nullptr : &it->second;
}

gpointer pack_choice(HWND menu, USHORT id) {
  return reinterpret_cast<gpointer>((static_cast<uintptr_t>(menu) << 16) | id);
}

void on_activate(GtkMenuItem *widget, gpointer data);

// Shows a check item's mark as the layer keeps it. GTK emits "activate" whenever the mark
// changes, so the handler is blocked meanwhile: a change made by the program chooses nothing.
void show_check(GtkWidget *widget, bool checked) {
  g_object_set_data(G_OBJECT(widget), "zelk-checked", GINT_TO_POINTER(checked));
  auto mask = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_FUNC);
  auto handler = reinterpret_cast<gpointer>(on_activate);
  g_signal_handlers_block_matched(widget, mask, 0, 0, nullptr, handler, nullptr);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), checked);
  g_signal_handlers_unblock_matched(widget, mask, 0, 0, nullptr, handler, nullptr);
}

// GTK checks a check item itself when it is activated; here the script decides, so the item shows
// the state the layer keeps.
void on_activate(GtkMenuItem *widget, gpointer data) {
  if (gtk_menu_item_get_submenu(widget)) return;
  if (GTK_IS_CHECK_MENU_ITEM(widget))
    show_check(GTK_WIDGET(widget),
               GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "zelk-checked")) != 0);
  auto packed = reinterpret_cast<uintptr_t>(data);
  pmw_menu_choose(static_cast<HWND>(packed >> 16), static_cast<USHORT>(packed & 0xFFFF));
}

// GTK takes a quick click on a bar item for entering the menu and chooses the item only on a
// second click; an item of the bar that opens no pull-down is chosen by the first.
gboolean on_bar_release(GtkWidget *widget, GdkEventButton *, gpointer) {
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(gtk_widget_get_parent(widget)));
  gtk_menu_item_activate(GTK_MENU_ITEM(widget));
  return TRUE;
}

// Labels are shown as they are (no mnemonics); bytes that are not UTF-8 become U+FFFD.
GtkWidget *make_item(HWND menu, bool bar, const PmwMenuItem &item) {
  if (item.style & MIS_SEPARATOR) return gtk_separator_menu_item_new();
  gchar *label = g_utf8_make_valid(item.text.c_str(), -1);
  bool checked = (item.attr & MIA_CHECKED) != 0;
  GtkWidget *widget = checked && !item.submenu ? gtk_check_menu_item_new_with_label(label)
                                               : gtk_menu_item_new_with_label(label);
  g_free(label);
  gtk_widget_set_sensitive(widget, !(item.attr & MIA_DISABLED));
  if (item.submenu)
    if (ShownMenu *sub = find_shown(item.submenu))
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub->shell);
  g_signal_connect(widget, "activate", G_CALLBACK(on_activate), pack_choice(menu, item.id));
  if (GTK_IS_CHECK_MENU_ITEM(widget)) show_check(widget, checked);
  if (bar && !item.submenu)
    g_signal_connect(widget, "button-release-event", G_CALLBACK(on_bar_release), nullptr);
  gtk_widget_show(widget);
  return widget;
}

// A pull-down is laid out as a grid: an item with MIS_BREAKSEPARATOR starts a new column.
void lay_out(ShownMenu &menu) {
  guint column = 0, row = 0;
  for (size_t i = 0; i < menu.items.size(); i++) {
    if (menu.breaks[i] && i > 0) {
      column++;
      row = 0;
    }
    gtk_container_child_set(GTK_CONTAINER(menu.shell), menu.items[i], "left-attach", column,
                            "right-attach", column + 1, "top-attach", row, "bottom-attach", row + 1,
                            nullptr);
    row++;
  }
}

void place(ShownMenu &menu, size_t position, GtkWidget *widget, bool column_break) {
  auto at = static_cast<std::ptrdiff_t>(position);
  menu.items.insert(menu.items.begin() + at, widget);
  menu.breaks.insert(menu.breaks.begin() + at, column_break);
  if (menu.bar) {
    gtk_menu_shell_insert(GTK_MENU_SHELL(menu.shell), widget, static_cast<gint>(position));
  } else {
    gtk_menu_attach(GTK_MENU(menu.shell), widget, 0, 1, 0, 1);
    lay_out(menu);
  }
}

}  // namespace

void pmw_gtk_menu_created(HWND menu, bool bar) {
  if (!pmw_gtk_active()) return;
  ShownMenu &record = shown()[menu];
  record.bar = bar;
  record.shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
  g_object_ref_sink(record.shell);
}

void pmw_gtk_menu_inserted(HWND menu, size_t position, const PmwMenuItem &item) {
  ShownMenu *record = pmw_gtk_active() ? find_shown(menu) : nullptr;
  if (!record) return;
  position = std::min(position, record->items.size());
  place(*record, position, make_item(menu, record->bar, item), item.style & MIS_BREAKSEPARATOR);
}

void pmw_gtk_menu_changed(HWND menu, size_t position, const PmwMenuItem &item) {
  ShownMenu *record = pmw_gtk_active() ? find_shown(menu) : nullptr;
  if (!record || position >= record->items.size()) return;
  GtkWidget *widget = record->items[position];
  bool checked = (item.attr & MIA_CHECKED) != 0;
  if (checked && !item.submenu && !GTK_IS_CHECK_MENU_ITEM(widget)) {
    // A plain item cannot show a check: it is made again as a check item in the same place.
    auto at = static_cast<std::ptrdiff_t>(position);
    record->items.erase(record->items.begin() + at);
    record->breaks.erase(record->breaks.begin() + at);
    gtk_widget_destroy(widget);
    place(*record, position, make_item(menu, record->bar, item), item.style & MIS_BREAKSEPARATOR);
    return;
  }
  if (GTK_IS_CHECK_MENU_ITEM(widget)) show_check(widget, checked);
  gtk_widget_set_sensitive(widget, !(item.attr & MIA_DISABLED));
}

// Pull-downs go before the menus that hold them (the layer destroys the deepest first); GTK takes
// an open menu down with its grab.
void pmw_gtk_menu_destroyed(HWND menu) {
  ShownMenu *record = pmw_gtk_active() ? find_shown(menu) : nullptr;
  if (!record) return;
  if (GTK_IS_MENU(record->shell)) gtk_menu_popdown(GTK_MENU(record->shell));
  gtk_widget_destroy(record->shell);
  g_object_unref(record->shell);
  shown().erase(menu);
}

void pmw_gtk_menu_bar(HWND frame, HWND bar) {
  GtkWidget *box = pmw_gtk_active() ? pmw_gtk_frame_box(frame) : nullptr;
  if (!box) return;
  // The slot holds at most one bar: whatever bar is there now makes way.
  GList *children = gtk_container_get_children(GTK_CONTAINER(box));
  for (GList *child = children; child; child = child->next)
    if (GTK_IS_MENU_BAR(child->data))
      gtk_container_remove(GTK_CONTAINER(box), GTK_WIDGET(child->data));
  g_list_free(children);
  ShownMenu *record = find_shown(bar);
  if (!record || !record->bar) return;
  gtk_box_pack_start(GTK_BOX(box), record->shell, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box), record->shell, 0);
  gtk_widget_show_all(record->shell);
}
