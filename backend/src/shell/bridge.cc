/*
 * Routes each call by its name: the folder picker is run on the caller's thread, other `plugin:`
 * requests go to the pool, and the remaining commands go to the serial queue or the pool, as
 * `runs_async` decides. Queued tasks own their name, arguments and reply but reach the rest
 * through `this`, so the bridge has to outlive them.
 */
#include "shell/bridge.h"

namespace ovelle {

namespace {

// Long commands rarely overlap more than two deep (a scan and a save); the rest is headroom
// for platform requests that wait on another process.
constexpr size_t kPoolThreads = 4;

bool is_platform_request(std::string_view name) { return name.starts_with("plugin:"); }

// Arguments that are not an object give the defaults. A wrongly typed flag fills `problem` and
// returns nothing, so `{"multiple": 1}` is refused while `{"multiple": null}` keeps false.
std::optional<FolderPickerRequest> read_picker_request(const nlohmann::json& args, std::string& problem) {
  FolderPickerRequest r;
  if (!args.is_object()) return r;
  for (auto [key, field] : {std::pair{"directory", &r.directory}, std::pair{"multiple", &r.multiple}}) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) continue;
    if (!it->is_boolean()) {
      problem = std::string("invalid args `") + key + "` for command `plugin:dialog|open`: expected a boolean";
      return std::nullopt;
    }
    *field = it->get<bool>();
  }
  // Unlike the two flags, a title of another type is ignored, not refused.
  auto title = args.find("title");
  if (title != args.end() && title->is_string()) r.title = title->get<std::string>();
  return r;
}

}  // namespace

Bridge::Bridge(ScanState& state, System& system, EventSink emit, FolderPicker pick_folder, CommandSet commands)
    : state_(state),
      system_(system),
      emit_(std::move(emit)),
      pick_folder_(std::move(pick_folder)),
      commands_(std::move(commands)),
      serial_(std::make_unique<TaskQueue>(1)),
      pool_(std::make_unique<TaskQueue>(kPoolThreads)) {}

Bridge::~Bridge() = default;

void Bridge::call(std::string name, nlohmann::json args, Reply reply) {
  // Has to come before the prefix test below, which this name would also pass.
  if (name == "plugin:dialog|open") {
    std::string problem;
    std::optional<FolderPickerRequest> request = read_picker_request(args, problem);
    if (request)
      pick_folder_(*request, std::move(reply));
    else
      reply({CommandAnswer::Outcome::Rejected, problem});
    return;
  }
  if (is_platform_request(name)) {
    // Revealing and opening wait on other programs, so they run on the pool like long commands.
    pool_->post([this, name = std::move(name), args = std::move(args), reply = std::move(reply)] {
      reply(platform_.answer(name, args));
    });
    return;
  }
  // Picked before the capture below moves `name` away.
  TaskQueue& queue = commands_.runs_async(name) ? *pool_ : *serial_;
  queue.post([this, name = std::move(name), args = std::move(args), reply = std::move(reply)] {
    run_command(name, args, reply);
  });
}

void Bridge::run_command(const std::string& name, const nlohmann::json& args, const Reply& reply) {
  CommandContext ctx{state_, system_, emit_};
  reply(commands_.dispatch(ctx, name, args));
}

}  // namespace ovelle
