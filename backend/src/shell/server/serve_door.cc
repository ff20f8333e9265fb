// The server door: start-up, the web server on 127.0.0.1 and its address printed.
#include "shell/server/serve_door.h"

#include <csignal>
#include <cstdio>
#include <iostream>

#include "shell/server/web_server.h"

namespace ovelle {

int serve_door(ScanState& state, System& system, int port) {
#ifdef SIGPIPE
  // A reader that goes away mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  WebServer server(state, system, embedded_page_file);
  if (!server.bind(port)) {
    std::cerr << "ovelle: " << server.bind_failure() << " (--port 0 picks a free port)\n";
    return 1;
  }
  std::printf("%s\n", server.url().c_str());
  std::fflush(stdout);
  std::cerr << "ovelle serves the page on 127.0.0.1 only; open the address above (it carries this run's access "
               "token). From another machine, forward the port through SSH first (see the README).\n";
  server.serve();
  return 0;
}

}  // namespace ovelle
