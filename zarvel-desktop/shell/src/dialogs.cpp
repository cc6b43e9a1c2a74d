// Native dialogs. Workers ask; the main thread shows the dialog without a nested loop and hands the
// answer back through a promise.
#include <cstdio>
#include <future>

#include "shell_impl.hpp"

namespace zarvel::shell {
namespace {

GtkMessageType message_type(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning: return GTK_MESSAGE_WARNING;
    case DialogKind::Error: return GTK_MESSAGE_ERROR;
    case DialogKind::Info: break;
  }
  return GTK_MESSAGE_INFO;
}

template <class T>
struct Answer {
  std::function<void(T)> done;
};

// Waits on the calling worker for what `show` answers on the main thread.
template <class T>
T wait_for_main(Shell::Impl* impl, std::function<void(Shell::Impl*, std::function<void(T)>)> show) {
  if (g_main_context_is_owner(g_main_context_default())) {
    // Waiting here would stop the loop that has to show the dialog.
    std::fprintf(stderr, "❌ a dialog was requested on the main thread; answering it as cancelled\n");
    return T{};
  }
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  post_to_main([impl, show = std::move(show), promise] {
    show(impl, [promise](T value) { promise->set_value(std::move(value)); });
  });
  return future.get();
}

}  // namespace

void Shell::Impl::show_choose_dialog(GtkFileChooserAction action, const std::string& title,
                                     const std::optional<FileFilterSpec>& filter,
                                     std::function<void(std::optional<std::filesystem::path>)> done) {
  const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : (action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "_Select" : "_Open");
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title.empty() ? nullptr : title.c_str(),
                                                  window != nullptr ? GTK_WINDOW(window) : nullptr, action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
  // Start in a real folder: in the "Recent" view a typed path cannot be accepted.
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), g_get_home_dir());
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  if (filter) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter->name.c_str());
    for (const auto& ext : filter->extensions) gtk_file_filter_add_pattern(f, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), f);
  }
  auto* answer = new Answer<std::optional<std::filesystem::path>>{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* a = static_cast<Answer<std::optional<std::filesystem::path>>*>(data);
                     std::optional<std::filesystem::path> path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
                         path = std::filesystem::path(name);
                         g_free(name);
                       }
                     }
                     gtk_widget_destroy(GTK_WIDGET(d));
                     a->done(std::move(path));
                     delete a;
                   }),
                   answer);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // A modal dialog takes every key while it is up, also for the moment after it was answered
  // while it checks the choice: a menu's key pressed then (Ctrl+S right after choosing a font to
  // open) would be lost without a word. With the menus' keys it reaches their items.
  if (accel_group != nullptr) gtk_window_add_accel_group(GTK_WINDOW(dialog), accel_group);
  gtk_widget_show(dialog);
}

void Shell::Impl::show_question_dialog(DialogKind kind, const std::string& title, const std::string& text, int buttons,
                                       std::function<void(DialogAnswer)> done) {
  // buttons: 0 OK, 1 Yes/No, 2 OK/Cancel
  const GtkButtonsType type = buttons == 1 ? GTK_BUTTONS_YES_NO : (buttons == 2 ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK);
  GtkWidget* dialog = gtk_message_dialog_new(window != nullptr ? GTK_WINDOW(window) : nullptr, GTK_DIALOG_MODAL,
                                             message_type(kind), type, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  if (buttons != 1) gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  auto* answer = new Answer<DialogAnswer>{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* a = static_cast<Answer<DialogAnswer>*>(data);
                     gtk_widget_destroy(GTK_WIDGET(d));
                     DialogAnswer value = DialogAnswer::Dismiss;  // Escape or the window's close button
                     if (response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK) value = DialogAnswer::Accept;
                     if (response == GTK_RESPONSE_NO || response == GTK_RESPONSE_CANCEL) value = DialogAnswer::Decline;
                     a->done(value);
                     delete a;
                   }),
                   answer);
  gtk_widget_show(dialog);
}

void Shell::Impl::show_message_dialog(DialogKind kind, const std::string& title, const std::string& text, int buttons,
                                      std::function<void(bool)> done) {
  // Closing the dialog any other way counts as No / Cancel.
  show_question_dialog(kind, title, text, buttons,
                       [done = std::move(done)](DialogAnswer answer) { done(answer == DialogAnswer::Accept); });
}

std::optional<std::filesystem::path> Shell::pick_folder(const std::string& title) {
  return wait_for_main<std::optional<std::filesystem::path>>(impl_.get(), [title](Impl* impl, auto done) {
    impl->show_choose_dialog(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, title, std::nullopt, std::move(done));
  });
}

std::optional<std::filesystem::path> Shell::pick_open_file(const std::string& title) {
  return wait_for_main<std::optional<std::filesystem::path>>(impl_.get(), [title](Impl* impl, auto done) {
    impl->show_choose_dialog(GTK_FILE_CHOOSER_ACTION_OPEN, title, std::nullopt, std::move(done));
  });
}

std::optional<std::filesystem::path> Shell::pick_save_file(const std::string& title, const std::optional<FileFilterSpec>& filter) {
  return wait_for_main<std::optional<std::filesystem::path>>(impl_.get(), [title, filter](Impl* impl, auto done) {
    impl->show_choose_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, title, filter, std::move(done));
  });
}

DialogAnswer Shell::ask(DialogKind kind, const std::string& title, const std::string& text, DialogButtons buttons) {
  const int b = buttons == DialogButtons::YesNo ? 1 : 2;
  return wait_for_main<DialogAnswer>(impl_.get(), [=](Impl* impl, auto done) {
    impl->show_question_dialog(kind, title, text, b, std::move(done));
  });
}

void Shell::message_and_wait(DialogKind kind, const std::string& title, const std::string& text) {
  wait_for_main<bool>(impl_.get(), [=](Impl* impl, auto done) { impl->show_message_dialog(kind, title, text, 0, std::move(done)); });
}

void Shell::show_message(DialogKind kind, const std::string& title, const std::string& text) {
  post_to_main([impl = impl_.get(), kind, title, text] { impl->show_message_dialog(kind, title, text, 0, [](bool) {}); });
}

}  // namespace zarvel::shell
