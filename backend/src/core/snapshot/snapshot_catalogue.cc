// The snapshots of the folder: the one walk over it, the page's catalogue, and deleting a snapshot
// with its companions.
#include "core/snapshot/snapshot_catalogue.h"

#include <filesystem>

#include "core/base/folder_files.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/base/local_time.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/base/host_path.h"
#include "core/base/utf8.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

/// True for a regular file, not through a link: a link could make the catalogue list, and a
/// delete then remove, something outside the folder.
bool is_plain_file(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.symlink_status(ec).type() == fs::file_type::regular && !ec;
}

}  // namespace

Status for_each_snapshot_file(const fs::path& folder, const std::string& malformed,
                              const std::function<void(const SnapshotName&, const fs::path&)>& fn) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return CommandError::file_system(ec);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return CommandError::file_system(ec);
    const std::string file_name = to_lossy_utf8(native_text(it->path().filename()));
    if (!fits_naming_rule(file_name)) {
      std::error_code type_ec;
      const bool is_folder = it->symlink_status(type_ec).type() == fs::file_type::directory;
      if (!is_folder && !is_unfinished_save(file_name)) return CommandError::general(malformed);
      continue;
    }
    std::optional<SnapshotName> name = parse_snapshot_file_name(file_name);
    if (!name || !is_plain_file(*it)) continue;
    fn(*name, it->path());
  }
  if (ec) return CommandError::file_system(ec);
  return success();
}

Result<std::vector<CatalogueEntry>> catalogue_snapshots(const fs::path& folder) {
  std::vector<CatalogueEntry> out;
  Status walked = for_each_snapshot_file(folder, kMalformedInCatalogue, [&](const SnapshotName& name, const fs::path& file) {
    CatalogueEntry entry{name, std::nullopt};
    // The name decides the listing; a file that cannot be read simply shows no root.
    if (Result<std::optional<SnapshotInfo>> stored = read_snapshot_info(file); stored && *stored) entry.info = **stored;
    out.push_back(std::move(entry));
  });
  if (!walked) return walked.error();
  return out;
}

Result<std::vector<SnapshotFileInfo>> list_snapshots(const fs::path& folder) {
  Result<std::vector<CatalogueEntry>> entries = catalogue_snapshots(folder);
  if (!entries) return entries.error();
  std::vector<SnapshotFileInfo> out;
  out.reserve(entries->size());
  for (const CatalogueEntry& e : *entries)
    out.push_back({e.name.letter, format_date_time(e.name.saved), e.name.stamp, e.name.root_size});
  return out;
}

void write_json(JsonWriter& w, const CatalogueEntry& e) {
  w.begin_object();
  w.key("stem").string(e.name.stem);
  w.key("letter").string(e.name.letter);
  w.key("date_time").string(format_date_time(e.name.saved));
  w.key("date_sort_key").u64(e.name.stamp);
  w.key("size").u64(e.name.root_size);
  if (e.info) {
    w.key("root").string(e.info->root_path);
    w.key("entry_count").u64(e.info->entry_count);
    w.key("format_version").i64(e.info->format_version);
  } else {
    w.key("root").null();
    w.key("entry_count").null();
    w.key("format_version").null();
  }
  w.end_object();
}

Status delete_snapshot(const fs::path& folder, const std::string& stem) {
  // Only what the catalogue lists can be deleted, and no stem can climb out of the folder.
  if (!is_safe_stem(stem) || !parse_snapshot_file_name(stem + ".db"))
    return CommandError::general("Snapshot name \"" + stem + "\" does not name a file in the snapshot folder");
  Result<FileHandle> opened = open_folder(folder);
  if (!opened) return opened.error();
  OwnedHandle dir(*opened);
  // Removed by name inside the folder: a link is removed itself, a folder is refused.
  const fs::path name = snapshot_file_path("", stem);
  Result<bool> removed = remove_in_folder(dir.get(), name);
  if (!removed) return removed.error();
  if (!*removed) return CommandError::file_system(std::make_error_code(std::errc::no_such_file_or_directory));
  // A stale journal or write-ahead log left beside a new file of the same name would be replayed
  // into it, so the companions go with their snapshot.
  for (const fs::path& companion : snapshot_companions(name))
    if (Result<bool> gone = remove_in_folder(dir.get(), companion); !gone) return gone.error();
  return success();
}

}  // namespace ovelle
