// Opening a web or mail link in the user's default program; each system has its own file of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ovelle {

/// True for the addresses the page may hand to the system: http, https, mailto and tel.
bool is_openable_url(std::string_view url);

/// Opens `url` with the system's default handler. Returns the failure text, or nothing.
std::optional<std::string> open_url(const std::string& url);

}  // namespace ovelle
