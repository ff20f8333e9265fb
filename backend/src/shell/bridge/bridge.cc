// The bridge from a door to the dispatcher: calls queued on the serial command thread or the async
// pool, answers and events sent back.
#include "shell/bridge/bridge.h"

#include "core/wire/call_args.h"

namespace ovelle {

namespace {

// Long commands rarely overlap more than two deep (a scan and a save); the rest is headroom
// for platform requests that wait on another process.
constexpr size_t kPoolThreads = 4;

bool is_platform_request(std::string_view name) { return name.starts_with("plugin:"); }

/// The picker's options; absent or null keys keep their defaults.
FolderPickerRequest read_picker_request(const CallArgs& in) {
  FolderPickerRequest r;
  r.directory = in.optional_boolean("directory").value_or(r.directory);
  r.multiple = in.optional_boolean("multiple").value_or(r.multiple);
  r.title = in.optional_text("title");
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
  if (name == "plugin:dialog|open") {
    FolderPickerRequest request;
    try {
      request = read_picker_request(CallArgs(name, args));
    } catch (const ArgumentRejection& r) {
      reply({CommandAnswer::Outcome::Rejected, r.text});
      return;
    }
    pick_folder_(request, std::move(reply));
    return;
  }
  if (is_platform_request(name)) {
    // Revealing and opening wait on other programs, so they run on the pool like long commands.
    pool_->post([this, name = std::move(name), args = std::move(args), reply = std::move(reply)] {
      reply(platform_.answer(name, args));
    });
    return;
  }
  TaskQueue& queue = commands_.runs_async(name) ? *pool_ : *serial_;
  queue.post([this, name = std::move(name), args = std::move(args), reply = std::move(reply)] {
    run_command(name, args, reply);
  });
}

void Bridge::run_command(const std::string& name, const nlohmann::json& args, const Reply& reply) {
  CommandContext ctx{state_, system_, emit_, commands_.removal};
  reply(commands_.dispatch(ctx, name, args));
}

}  // namespace ovelle
