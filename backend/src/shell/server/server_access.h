// Who may use the local server: the loopback Host, the per-run token and the page's own Origin.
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

/// True when an Origin header names the page this server serves under `host_header` (a
/// loopback Host already checked): "http://" + the Host, in any letter case. A tunnelled port
/// keeps working, since the browser names the same host and port in both.
bool is_own_origin(std::string_view origin_header, std::string_view host_header);

/// True for a Content-Type of application/json, with or without parameters.
bool is_json_type(std::string_view content_type);

}  // namespace ovelle
