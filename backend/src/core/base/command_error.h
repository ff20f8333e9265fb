// The error record every command answers with, and its kinds: the one shape of failure shared by
// every door.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace ovelle {

/// The nine failure kinds; the numeric value is the record's err_code.
enum class ErrorKind : int {
  GeneralLogicalErr = 1,
  SqliteError = 2,
  FileSystemError = 3,
  StartupError = 4,
  CustomError = 5,
  DatabaseGeneralErr = 6,
  DateParseError = 7,
  ParseIntError = 8,
  FrameworkError = 9,
};

/// A failed command. Message kinds carry text written by us; wrapped kinds carry the text of
/// the library or system error they wrap.
struct CommandError {
  ErrorKind kind;
  std::string text;

  static CommandError general(std::string message) { return {ErrorKind::GeneralLogicalErr, std::move(message)}; }
  static CommandError sqlite(std::string library_message) { return {ErrorKind::SqliteError, std::move(library_message)}; }
  static CommandError file_system(const std::error_code& ec);
  static CommandError startup(std::string message) { return {ErrorKind::StartupError, std::move(message)}; }
  static CommandError custom(std::string message) { return {ErrorKind::CustomError, std::move(message)}; }
  static CommandError date_parse(std::string parser_message) { return {ErrorKind::DateParseError, std::move(parser_message)}; }
  static CommandError parse_int(std::string parser_message) { return {ErrorKind::ParseIntError, std::move(parser_message)}; }
  static CommandError framework(std::string message) { return {ErrorKind::FrameworkError, std::move(message)}; }

  int err_code() const { return static_cast<int>(kind); }
  /// True for the kinds whose text was written by the backend (it goes to the user field).
  bool is_message_kind() const;
  std::string user_error_string_desc() const;
  std::string library_generated_error_desc() const;
  /// The wire record: {"user_error_string_desc","library_generated_error_desc","err_code"}.
  std::string to_json() const;
  /// The text shown in start-up message boxes; never sent to the page.
  std::string display_text() const;
};

}  // namespace ovelle
