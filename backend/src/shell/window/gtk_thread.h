// Running work on the GTK thread from any other thread.
#pragma once

#include <functional>

namespace ovelle {

/// Runs `task` on the GTK thread, after the tasks posted before it. Callable from any thread.
void run_on_gtk_thread(std::function<void()> task);

}  // namespace ovelle
