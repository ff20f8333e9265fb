// The invoke door: one command, or one per line, given as JSON and answered as JSON, for scripts
// and tests.
#include "shell/invoke/invoke_door.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/wire/call_reader.h"
#include "core/commands/dispatcher.h"
#include "core/base/json_writer.h"
#include "platform/host_removal.h"

namespace ovelle {

using nlohmann::json;

namespace {

void write_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool print_event(std::string_view name, std::string_view payload) {
  std::string line = "{\"event\":";
  append_json_string(line, name);
  line.append(",\"payload\":").append(payload).append("}");
  write_line(line);
  return true;
}

std::string rejected(std::string text) {
  return CommandAnswer{CommandAnswer::Outcome::Rejected, std::move(text)}.wrapped();
}

enum class LineRead { Line, TooLong, End };

/// Reads one line without its end. A line longer than any call is read to its end but not
/// kept, so a runaway line costs no memory and the session goes on with the next one.
LineRead read_capped_line(std::streambuf& in, std::string& line) {
  line.clear();
  bool too_long = false;
  for (int c = in.sbumpc(); c != '\n'; c = in.sbumpc()) {
    if (c == std::char_traits<char>::eof()) {
      if (too_long) return LineRead::TooLong;
      return line.empty() ? LineRead::End : LineRead::Line;
    }
    if (line.size() < kMaxCallBytes)
      line.push_back(static_cast<char>(c));
    else
      too_long = true;
  }
  return too_long ? LineRead::TooLong : LineRead::Line;
}

}  // namespace

int invoke_once(ScanState& state, System& system, const char* name, const char* args_json) {
  ReadOutcome<json> args = read_arguments(args_json ? args_json : "");
  if (!args) {
    std::cerr << args.rejection << "\n";
    return 2;
  }
  CommandContext ctx{state, system, print_event, &host_removal()};
  CommandAnswer a = dispatch(ctx, name, *args.value);
  switch (a.outcome) {
    case CommandAnswer::Outcome::Ok: write_line(a.body); return 0;
    case CommandAnswer::Outcome::Error: write_line(a.body); return 1;
    case CommandAnswer::Outcome::Rejected: std::cerr << a.body << "\n"; return 2;
  }
  return 2;
}

int invoke_session(ScanState& state, System& system) {
  CommandContext ctx{state, system, print_event, &host_removal()};
  std::string line;
  for (;;) {
    LineRead read = read_capped_line(*std::cin.rdbuf(), line);
    if (read == LineRead::End) return 0;
    if (read == LineRead::TooLong) {
      write_line(rejected(oversize_call_text()));
      continue;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    ReadOutcome<Call> call = read_call(line);
    if (!call) {
      write_line(rejected(call.rejection));
      continue;
    }
    write_line(dispatch(ctx, call.value->name, call.value->args).wrapped());
  }
}

}  // namespace ovelle
