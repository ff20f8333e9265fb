// The seam between the page's fleet commands and the fleet store: the dispatcher asks these
// questions, the fleet module (the one piece that links the PostgreSQL client) answers them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/wire/fleet_records.h"

namespace ovelle {

/// Which store the program reads: never its password.
struct FleetStoreInfo {
  std::string host;      // the server's host name, or its socket folder
  std::string database;
  std::string user;
};

struct FleetChangesQuery {
  std::string host;  // name or machine id
  std::string root;
  std::optional<std::string> from;  // stems; nothing: the root's last two
  std::optional<std::string> to;
  size_t limit = 50;
};

struct FleetTreeQuery {
  std::string host;
  std::string root;
  std::string stem;
  std::optional<std::string> path;        // nothing: the root
  std::optional<std::string> compare_to;  // another stem of the root
};

/// A read-only fleet store. Each call may be made from any thread; failures are CommandErrors
/// whose text never holds a password.
class FleetReader {
 public:
  virtual ~FleetReader() = default;
  virtual FleetStoreInfo store() const = 0;
  virtual Result<std::vector<FleetHost>> hosts() = 0;
  /// One folder's size over the stored snapshots of the root that holds it.
  virtual Result<FolderHistory> history(const std::string& host, const std::string& path) = 0;
  virtual Result<FleetChanges> changes(const FleetChangesQuery& q) = 0;
  virtual Result<FleetTree> tree(const FleetTreeQuery& q) = 0;
};

}  // namespace ovelle
