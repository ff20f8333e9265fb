// Finding and loading a module of the program.
#include "shell/modules/module_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ovelle {

namespace {

/// Where a module may be: in ../lib/ARCH/ovelle from the program's folder once installed, beside
/// the program in a build folder.
/// Only places derived from the program's own path: a module runs with the user's rights.
std::vector<std::filesystem::path> module_places(const char* module) {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder / ".." / OVELLE_MODULE_DIR / module, folder / module};
}

}  // namespace

std::variant<void*, std::string> module_entry(const char* module, const char* symbol) {
  std::string tried;
  for (const std::filesystem::path& place : module_places(module)) {
    std::error_code ec;
    if (!std::filesystem::exists(place, ec)) {
      tried += (tried.empty() ? "" : ", ") + place.lexically_normal().string();
      continue;
    }
    const std::string file = place.lexically_normal().string();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return "cannot load " + file + ": " + dlerror();
    const auto* version = static_cast<const char* const*>(dlsym(handle, kModuleVersionSymbol));
    if (!version || std::strcmp(*version, OVELLE_VERSION) != 0)
      return file + " is of version " + (version ? *version : "unknown") + ", not " OVELLE_VERSION;
    void* entry = dlsym(handle, symbol);
    if (!entry) return file + " has no " + symbol;
    return entry;
  }
  return std::string("the module ") + module + " is missing (looked for " + tried + ")";
}

}  // namespace ovelle
