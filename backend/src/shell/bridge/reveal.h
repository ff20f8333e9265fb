// Showing a file in the desktop's file manager; each system has its own file of it.
#pragma once

#include <optional>
#include <string>

namespace ovelle {

/// Shows `path` selected in the file manager (org.freedesktop.FileManager1 on the session
/// bus). When no file manager answers there, opens the folder that holds it with the default
/// handler. Returns the failure text, or nothing.
std::optional<std::string> reveal_item_in_dir(const std::string& path);

}  // namespace ovelle
