// The native folder picker the page asks for.
#include "shell/window/folder_picker.h"

#include <gtk/gtk.h>

#include "core/base/json_writer.h"

namespace ovelle {

namespace {

// Carries one request from the call that opens the dialog to its response, because showing the
// dialog does not block. Allocated per pick and deleted in on_response.
struct PendingPick {
  bool multiple;
  Reply reply;
};

// A single pick becomes a JSON string and a multiple pick an array, so one chosen file gives "/a"
// or ["/a"]. If a single pick yields no file name, nothing is written and the answer is null.
std::string chosen_paths(GtkFileChooser* chooser, bool multiple) {
  JsonWriter w;
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  if (multiple) w.begin_array();
  for (GSList* f = files; f; f = f->next) {
    w.string(static_cast<const char*>(f->data));
    if (!multiple) break;
  }
  if (multiple) w.end_array();
  g_slist_free_full(files, g_free);
  return w.str().empty() ? "null" : w.take();
}

// Closing or cancelling is no failure: a response other than accept still answers Ok, with null as
// the value.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingPick*>(data);
  std::string result = response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(dialog), pending->multiple)
                                                       : "null";
  pending->reply({CommandAnswer::Outcome::Ok, result});
  delete pending;
  g_object_unref(dialog);
}

}  // namespace

FolderPicker native_folder_picker(GtkWindow* parent) {
  return [parent](const FolderPickerRequest& request, Reply reply) {
    const char* title = request.title ? request.title->c_str() : (request.directory ? "Select Folder" : "Open File");
    // No container owns a native chooser, so this reference keeps it alive until on_response drops
    // it.
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title, parent, request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
        nullptr, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), request.multiple);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto* pending = new PendingPick{request.multiple, std::move(reply)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  };
}

}  // namespace ovelle
