#include <cstdlib>

#include "platform/system.h"

namespace ovelle {

namespace {

constexpr const char* kAppIdentifier = "dev.ovelle.app";

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

class LinuxSystem : public System {
 public:
  std::optional<std::filesystem::path> app_data_folder() override {
    if (auto xdg = absolute_env("XDG_DATA_HOME")) return *xdg / kAppIdentifier;
    if (auto home = absolute_env("HOME")) return *home / ".local" / "share" / kAppIdentifier;
    return std::nullopt;
  }

  std::vector<Volume> list_volumes() override { return {}; }
};

}  // namespace

System& host_system() {
  static LinuxSystem system;
  return system;
}

}  // namespace ovelle
