/*
 * Runs commands given as JSON and prints their answers, either a single call or one call per input
 * line. Both ways go through `dispatch` with a context that sends events to standard output as
 * lines of their own. A session keeps one context for all its lines, so state changed by one call
 * is seen by the next.
 */
#include "shell/invoke_cli.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/dispatcher.h"
#include "core/json_writer.h"

namespace ovelle {

using nlohmann::json;

namespace {

void write_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed per line, so a script reading through a pipe gets each answer without waiting.
  std::fflush(stdout);
}

bool print_event(std::string_view name, std::string_view payload) {
  std::string line = "{\"event\":";
  append_json_string(line, name);
  // The payload is inserted unescaped and must already be valid JSON.
  line.append(",\"payload\":").append(payload).append("}");
  write_line(line);
  return true;
}

}  // namespace

int invoke_once(ScanState& state, System& system, const char* name, const char* args_json) {
  json args = json::object();
  if (args_json) {
    // The false turns exceptions off: bad JSON comes back as a discarded value.
    args = json::parse(args_json, nullptr, false);
    if (args.is_discarded()) {
      std::cerr << "the arguments are not valid JSON: " << args_json << "\n";
      return 2;
    }
  }
  CommandContext ctx{state, system, print_event};
  CommandAnswer a = dispatch(ctx, name, args);
  switch (a.outcome) {
    case CommandAnswer::Outcome::Ok: write_line(a.body); return 0;
    case CommandAnswer::Outcome::Error: write_line(a.body); return 1;
    case CommandAnswer::Outcome::Rejected: std::cerr << a.body << "\n"; return 2;
  }
  return 2;
}

int invoke_session(ScanState& state, System& system) {
  CommandContext ctx{state, system, print_event};
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    json call = json::parse(line, nullptr, false);
    if (call.is_discarded() || !call.is_object() || !call.contains("cmd") || !call["cmd"].is_string()) {
      write_line(CommandAnswer{CommandAnswer::Outcome::Rejected, "expected {\"cmd\": NAME, \"args\": {...}}"}.wrapped());
      // A malformed line is answered and the session goes on.
      continue;
    }
    json args = call.value("args", json::object());
    write_line(dispatch(ctx, call["cmd"].get<std::string>(), args).wrapped());
  }
  return 0;
}

}  // namespace ovelle
