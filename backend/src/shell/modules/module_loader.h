// Parts of the program kept in modules of their own (the window, the server, the fleet store), loaded only by
// the commands that use them, so that every other command starts without their libraries.
#pragma once

#include <string>
#include <variant>

namespace ovelle {

/// The module's file name as the build writes it and the package installs it.
inline constexpr const char* kWindowModule = "libovelle-window.so";
inline constexpr const char* kServerModule = "libovelle-server.so";
inline constexpr const char* kFleetModule = "libovelle-fleet.so";

/// Every module defines this symbol as the version it was built as; a module of another version
/// is not used, since the program and its modules share their types.
inline constexpr const char* kModuleVersionSymbol = "ovelle_module_version";

/// The entry point `symbol` of `module`, found in ../lib/ARCH/ovelle from the program's folder
/// (an install) or beside the program (a build folder), or why it could not be loaded. The
/// module stays loaded until the program ends.
std::variant<void*, std::string> module_entry(const char* module, const char* symbol);

}  // namespace ovelle
