// Ctrl-C during a command line run: noted, so a scan stops cleanly and the exit status says so.
#include "shell/cli/interrupt.h"

#include <signal.h>

#include <csignal>

#include <atomic>

namespace ovelle::cli {

namespace {

std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void on_signal(int signal) {
  int none = 0;
  stop_signal.compare_exchange_strong(none, signal);
}

}  // namespace

void catch_interrupts() {
#ifdef _WIN32
  // The console's Ctrl-C arrives as SIGINT; the C runtime resets the handler before calling
  // it, so a second Ctrl-C ends the program as on Linux.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
#else
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the second Ctrl-C gets the default action and ends the program even when the
  // work does not notice the first one. SA_RESTART: output in progress is not cut short.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
#endif
}

int interrupting_signal() { return stop_signal.load(); }

}  // namespace ovelle::cli
