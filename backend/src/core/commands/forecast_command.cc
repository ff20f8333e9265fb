// Reads the forecast command's arguments and writes its answer; the fit itself lives below.
#include "core/commands/forecast_command.h"

#include <ctime>

#include "core/forecast/path_forecast.h"
#include "core/snapshot/snapshot_folder.h"

namespace ovelle {

CommandAnswer on_forecast_path(CommandContext& ctx, const CallArgs& in) {
  const std::string path = in.text("absolutePath");
  GrowthWindow window;
  if (std::optional<int64_t> days = in.optional_integer("windowDays")) {
    // Ten years bounds the seconds arithmetic far from overflow and covers any real history.
    if (*days < 1 || *days > 3650)
      return {CommandAnswer::Outcome::Error, CommandError::general("the window must be 1 to 3650 days").to_json()};
    window.days = *days;
  }
  Result<PathForecast> f =
      forecast_path(snapshot_folder(ctx.state.app_data_dir), path, ctx.system, window, std::time(nullptr));
  if (!f) return {CommandAnswer::Outcome::Error, f.error().to_json()};
  JsonWriter w;
  write_json(w, *f);
  return {CommandAnswer::Outcome::Ok, w.take()};
}

}  // namespace ovelle
