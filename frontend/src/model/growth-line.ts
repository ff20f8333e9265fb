// The fitted line of a forecast, drawn through its points: where it starts and ends, and for a
// disk where it meets full.

import type { PathForecast } from '../bridge/wire'

const DAY_SECONDS = 86400

export interface LinePoint {
  /** Seconds since 1970 UTC. */
  time: number
  size: number
}

export interface GrowthLine {
  from: LinePoint
  to: LinePoint
  /** For a growing disk: the size at which it is full, and when the line reaches it. */
  full?: LinePoint
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

/**
 * The line the backend fitted (its slope, per_day) placed through the used points as the slope's
 * own method places it: the median of what each point leaves over. Null without a trend.
 */
export function growthLine(forecast: PathForecast): GrowthLine | null {
  if (forecast.trend === 'needs_more') return null
  const used = forecast.points.filter((point) => point.used)
  if (used.length < 2) return null
  const slope = forecast.per_day / DAY_SECONDS
  const t0 = used[0].time
  const offset = median(used.map((point) => point.size - slope * (point.time - t0)))
  const at = (time: number) => ({ time, size: offset + slope * (time - t0) })
  const line: GrowthLine = { from: at(t0), to: at(used[used.length - 1].time) }
  const disk = forecast.disk
  if (disk && disk.full_in_days !== null) {
    // Full is the newest size plus the space left beside it.
    const fullSize = used[used.length - 1].size + disk.free_bytes
    const time = t0 + (fullSize - offset) / slope
    if (Number.isFinite(time)) line.full = { time, size: fullSize }
  }
  return line
}
