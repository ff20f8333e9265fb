#pragma once

#include <string>
#include <string_view>

namespace ovelle {

/// A fresh random token for one run of the server: 32 bytes from the system's random source,
/// as hexadecimal.
std::string new_access_token();

/// True when a Host header names this machine's loopback interface (localhost, 127.x.x.x or
/// [::1], with or without a port). Any other name may be a page of another site that reached
/// the server through DNS rebinding.
bool is_loopback_host(std::string_view host_header);

/// Compares two tokens in time that does not depend on where they differ.
bool same_token(std::string_view a, std::string_view b);

/// The value of one cookie in a Cookie header, or empty.
std::string cookie_value(std::string_view cookie_header, std::string_view name);

}  // namespace ovelle
