// The error record every command answers with, and its kinds: the one shape of failure shared by
// every door.
#include "core/base/command_error.h"

#include "core/base/json_writer.h"

namespace ovelle {

namespace {
// Stands in for whichever description does not apply, so both text fields of the record are filled
// for every kind.
constexpr const char* kNotApplicable = "N/A";
}

// The system's own number survives only in the text, since err_code is 3 for every such failure:
// ENOENT on Linux gives "No such file or directory (os error 2)".
CommandError CommandError::file_system(const std::error_code& ec) {
  return {ErrorKind::FileSystemError, ec.message() + " (os error " + std::to_string(ec.value()) + ")"};
}

// Both description methods branch on this, so the text lands in exactly one of them. A new kind
// falls to the default and counts as a wrapped library error until it is listed here.
bool CommandError::is_message_kind() const {
  switch (kind) {
    case ErrorKind::GeneralLogicalErr:
    case ErrorKind::StartupError:
    case ErrorKind::CustomError:
    case ErrorKind::DatabaseGeneralErr:
      return true;
    default:
      return false;
  }
}

std::string CommandError::user_error_string_desc() const { return is_message_kind() ? text : kNotApplicable; }

std::string CommandError::library_generated_error_desc() const { return is_message_kind() ? kNotApplicable : text; }

std::string CommandError::to_json() const {
  JsonWriter w;
  w.begin_object();
  w.key("user_error_string_desc").string(user_error_string_desc());
  w.key("library_generated_error_desc").string(library_generated_error_desc());
  w.key("err_code").i64(err_code());
  w.end_object();
  return w.take();
}

std::string CommandError::display_text() const {
  switch (kind) {
    case ErrorKind::GeneralLogicalErr: return "General error: " + text;
    case ErrorKind::SqliteError: return "Database library error: " + text;
    case ErrorKind::FileSystemError: return "File system error: " + text;
    case ErrorKind::StartupError: return "App startup error: " + text;
    case ErrorKind::CustomError: return "Custom error: " + text;
    case ErrorKind::DatabaseGeneralErr: return "Database error: " + text;
    case ErrorKind::DateParseError: return "Date parse error: " + text;
    case ErrorKind::ParseIntError: return "Date parse int error: " + text;
    case ErrorKind::FrameworkError: return "Application framework error: " + text;
  }
  // Reached only when kind holds a value outside the nine enumerators; the text then goes out
  // without a prefix.
  return text;
}

}  // namespace ovelle
