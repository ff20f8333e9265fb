#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "shell/cli/cli_output.h"

namespace ovelle::cli {

/// Prints a where-the-space-went answer as a table: the change, the size now and before, the
/// kind and the full path (folders end in "/"), largest change first.
void print_changes(std::ostream& out, const nlohmann::ordered_json& report, const OutputStyle& style);

/// "1.20 GB -> 1.23 GB (+34.50 MB)": the root's size before and now.
std::string root_change_text(const nlohmann::ordered_json& report, const OutputStyle& style);

}  // namespace ovelle::cli
