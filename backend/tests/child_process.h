#pragma once

// Starts a program for a test and reads its standard output line by line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ovelle::testing {

class ChildProcess {
 public:
  /// Runs `argv` with `env` added to the environment; standard error is discarded when `quiet`.
  /// With `with_input`, write_line feeds its standard input.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool quiet = true,
               bool with_input = false) {
    int out[2];
    int in[2] = {-1, -1};
    if (pipe(out) != 0) return;
    if (with_input && pipe(in) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      if (with_input) {
        dup2(in[0], STDIN_FILENO);
        close(in[0]);
        close(in[1]);
      }
      if (quiet) freopen("/dev/null", "w", stderr);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    out_ = fdopen(out[0], "r");
    if (with_input) {
      close(in[0]);
      in_ = in[1];
    }
  }
  ~ChildProcess() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_) fclose(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Writes `line` and a line feed to the program's standard input.
  bool write_line(const std::string& line) {
    std::string text = line + "\n";
    return in_ >= 0 && write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  /// Stops the program at once, as a crash or a power cut would, and waits for it to end.
  void kill_now() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid() const { return pid_; }

  /// The next line of standard output without its line feed; empty at the end.
  std::string read_line() {
    std::string line;
    if (!out_) return line;
    for (int c; (c = fgetc(out_)) != EOF && c != '\n';) line += static_cast<char>(c);
    return line;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  int in_ = -1;
};

}  // namespace ovelle::testing
