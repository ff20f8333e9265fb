// The server module's entry point: the program loads the module only when it serves the page.
#include "shell/modules/entry_points.h"
#include "shell/server/serve_door.h"

extern "C" int ovelle_serve_main(ovelle::ScanState* state, ovelle::System* system, int port, bool allow_changes) {
  return ovelle::serve_door(*state, *system, port, allow_changes);
}
