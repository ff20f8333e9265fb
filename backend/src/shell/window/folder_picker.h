// The native folder picker the page asks for.
#pragma once

#include "shell/bridge/bridge.h"

typedef struct _GtkWindow GtkWindow;

namespace ovelle {

/// The native folder picker of the window, modal to `parent`. Call on the GTK thread; the
/// reply comes there too: the chosen path (a list when `multiple`), or null when cancelled.
FolderPicker native_folder_picker(GtkWindow* parent);

}  // namespace ovelle
