// The window module's entry point: the program loads the module only when a window opens.
#include "shell/modules/entry_points.h"
#include "shell/window/window_door.h"

extern "C" int ovelle_window_main(int argc, char** argv, ovelle::ScanState* state, ovelle::System* system) {
  if (!ovelle::open_display(argc, argv)) return ovelle::kNoDisplay;
  return ovelle::window_door(*state, *system);
}
