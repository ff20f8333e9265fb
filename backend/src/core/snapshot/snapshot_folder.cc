// The snapshot folder: where it is, the names of saves in progress, and the start-up sweep of what
// does not belong there.
#include "core/snapshot/snapshot_folder.h"

#include <string_view>

#include "core/snapshot/snapshot_stem.h"
#include "core/base/host_path.h"
#include "core/base/utf8.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnfinishedPrefix = ".saving-";

}  // namespace

std::string unfinished_save_name(std::string_view file_name, std::string_view tag) {
  std::string name(kUnfinishedPrefix);
  name += file_name;
  name += '-';
  name += tag;
  return name;
}

bool is_unfinished_save(std::string_view name) { return name.starts_with(kUnfinishedPrefix); }

fs::path snapshot_folder(const fs::path& app_data_dir) { return app_data_dir / "tempsnapshot"; }

Status sweep_snapshot_folder(const fs::path& app_data_dir) {
  const fs::path folder = snapshot_folder(app_data_dir);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return CommandError::file_system(ec);

  fs::directory_iterator it(folder, ec);
  if (ec) return CommandError::file_system(ec);
  bool deleted_any = false;
  std::error_code first_failure;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return CommandError::file_system(ec);
    const std::string name = to_lossy_utf8(native_text(it->path().filename()));
    if (fits_naming_rule(name)) continue;
    // A folder is never removed, even an empty one, and is left quietly: reporting it would
    // show the same error at every start. A link is removed itself, not what it points to.
    std::error_code type_ec;
    if (it->symlink_status(type_ec).type() == fs::file_type::directory) continue;
    std::error_code rm;
    if (fs::remove(it->path(), rm)) {
      deleted_any = deleted_any || !is_unfinished_save(name);
    } else if (rm && !first_failure) {
      first_failure = rm;  // the rest is still swept; the first failure is reported once
    }
  }
  if (ec) return CommandError::file_system(ec);
  if (first_failure) return CommandError::file_system(first_failure);
  if (deleted_any) return CommandError::startup("File(s) in the local storage failed to satisfy name constraints");
  return success();
}

}  // namespace ovelle
