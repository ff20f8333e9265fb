// The server door: start-up, the web server on 127.0.0.1 and its address printed.
#include "shell/server/serve_door.h"

#include <csignal>
#include <cstdio>
#include <iostream>

#include "platform/host_removal.h"
#include "shell/server/web_server.h"

namespace ovelle {

int serve_door(ScanState& state, System& system, int port, bool allow_changes) {
#ifdef SIGPIPE
  // A reader that goes away mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  CommandSet commands;
  // Without the flag, `removal` keeps the value CommandSet gives it, so the server starts without
  // host_removal().
  if (allow_changes) commands.removal = &host_removal();
  WebServer server(state, system, embedded_page_file, std::move(commands));
  if (!server.bind(port)) {
    std::cerr << "ovelle: " << server.bind_failure() << " (--port 0 picks a free port)\n";
    // Nothing has reached standard output yet, so a caller that reads the address gets no line and
    // status 1.
    return 1;
  }
  // Printed only after bind(), because with port 0 the real port is known only then.
  std::printf("%s\n", server.url().c_str());
  // Standard output to a pipe is buffered and serve() blocks, so without the flush a program
  // waiting for the address would not receive it.
  std::fflush(stdout);
  std::cerr << "ovelle serves the page on 127.0.0.1 only; open the address above (it carries this run's access "
               "token). From another machine, forward the port through SSH first (see the README).\n";
  std::cerr << (allow_changes ? "--allow-changes: the page may move files of the scanned folder to the trash, delete "
                                "them and open them with their applications.\n"
                              : "The page cannot move files to the trash, delete them or open them; start with "
                                "--allow-changes to let it.\n");
  server.serve();
  return 0;
}

}  // namespace ovelle
