// The forecast command as the dispatcher calls it: reads its arguments, answers the forecast.
#pragma once

#include "core/commands/dispatcher.h"
#include "core/wire/call_args.h"

namespace ovelle {

/// forecast_path {absolutePath, windowDays?}: the growth of a path across the snapshots, and
/// for the root of a disk when it fills. A window under one day is refused (GeneralLogicalErr).
CommandAnswer on_forecast_path(CommandContext& ctx, const CallArgs& in);

}  // namespace ovelle
