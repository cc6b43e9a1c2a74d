// Native menus. Widgets are created loose, kept by identifier, and attached by menu_append.
#include "shell_impl.hpp"

namespace zarvel::shell {
namespace {

// Identifiers are the kind plus one counter shared by all kinds, as in "menu-item-7"; each call
// takes the next counter value.
std::string new_id(Shell::Impl& impl, const char* kind) { return std::string(kind) + "-" + std::to_string(impl.next_menu_id++); }

// Owned by the activate handler's closure, which deletes it on disconnect; it forwards the item's
// identifier to the menu event handler when one is set.
struct ItemTarget {
  Shell::Impl* impl;
  std::string id;
};

void on_item_activate(GtkMenuItem*, gpointer data) {
  auto* target = static_cast<ItemTarget*>(data);
  if (target->impl->menu_event_handler) target->impl->menu_event_handler(target->id);
}

GtkWidget* keep(Shell::Impl& impl, const std::string& id, GtkWidget* widget) {
  // Sinks the floating reference so an unattached widget stays alive, and one removed from a
  // container survives; menu_widgets holds that reference.
  g_object_ref_sink(widget);
  impl.menu_widgets[id] = widget;
  return widget;
}

}  // namespace

std::string Shell::menu_bar_new() {
  const std::string id = new_id(*impl_, "menubar");
  keep(*impl_, id, gtk_menu_bar_new());
  impl_->menu_bars.insert(id);
  return id;
}

Result<std::string, std::string> Shell::menu_new(const std::string& label) {
  const std::string id = new_id(*impl_, "menu");
  // Only the top item is kept by identifier; menu_append reaches the submenu through it.
  GtkWidget* top = keep(*impl_, id, gtk_menu_item_new_with_label(label.c_str()));
  GtkWidget* menu = gtk_menu_new();
  // Lets the submenu show and trigger its items' accelerators from the shared group.
  gtk_menu_set_accel_group(GTK_MENU(menu), impl_->accel_group);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  impl_->menus.insert(id);
  return id;
}

Result<std::string, std::string> Shell::menu_item_new(const std::string& label, const std::optional<std::string>& accelerator) {
  std::optional<std::string> accel;
  if (accelerator) {
    // The accelerator is checked before any identifier or widget is made, so a bad one leaves
    // nothing behind.
    accel = gtk_accelerator_text(*accelerator);
    if (!accel) return Err("invalid accelerator \"" + *accelerator + "\" for menu item \"" + label + "\"");
  }
  const std::string id = new_id(*impl_, "menu-item");
  GtkWidget* item = keep(*impl_, id, gtk_menu_item_new_with_label(label.c_str()));
  // Without an accelerator group the item still gets made, only without a key binding.
  if (accel && impl_->accel_group != nullptr) {
    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(accel->c_str(), &key, &mods);
    gtk_widget_add_accelerator(item, "activate", impl_->accel_group, key, mods, GTK_ACCEL_VISIBLE);
  }
  g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), new ItemTarget{impl_.get(), id},
                        [](gpointer data, GClosure*) { delete static_cast<ItemTarget*>(data); }, GConnectFlags{});
  return id;
}

std::string Shell::menu_separator_new() {
  const std::string id = new_id(*impl_, "separator");
  keep(*impl_, id, gtk_separator_menu_item_new());
  return id;
}

Result<std::monostate, std::string> Shell::menu_append(const std::string& parent, const std::string& child) {
  auto p = impl_->menu_widgets.find(parent);
  auto c = impl_->menu_widgets.find(child);
  if (p == impl_->menu_widgets.end()) return Err("unknown menu " + parent);
  if (c == impl_->menu_widgets.end()) return Err("unknown menu entry " + child);
  // A widget can have one parent, so a second append of the same child is refused.
  if (impl_->attached.count(child) != 0) return Err("menu entry " + child + " is already attached");
  // Rules: a bar takes only menus, and a menu takes anything except a bar.
  const bool into_bar = impl_->menu_bars.count(parent) != 0;
  if (!into_bar && impl_->menus.count(parent) == 0) return Err(parent + " is not a menu");
  if (impl_->menu_bars.count(child) != 0) return Err("a menu bar cannot be appended to " + parent);
  if (into_bar && impl_->menus.count(child) == 0) return Err("only menus go on a menu bar");
  // Children of a menu go into its submenu, not into the top item itself.
  GtkWidget* container = into_bar ? p->second : gtk_menu_item_get_submenu(GTK_MENU_ITEM(p->second));
  gtk_menu_shell_append(GTK_MENU_SHELL(container), c->second);
  impl_->attached.insert(child);
  return std::monostate{};
}

Result<std::monostate, std::string> Shell::set_window_menu(const std::string& bar) {
  if (impl_->menu_bars.count(bar) == 0) return Err("unknown menu bar " + bar);
  if (impl_->layout == nullptr) return Err("the window does not exist");
  // The old bar leaves the layout but stays alive through its reference in menu_widgets, so it can
  // be set again.
  if (impl_->menu_bar != nullptr) gtk_container_remove(GTK_CONTAINER(impl_->layout), impl_->menu_bar);
  impl_->menu_bar = impl_->menu_widgets[bar];
  gtk_box_pack_start(GTK_BOX(impl_->layout), impl_->menu_bar, FALSE, FALSE, 0);
  gtk_widget_show_all(impl_->menu_bar);
  return std::monostate{};
}

}  // namespace zarvel::shell
