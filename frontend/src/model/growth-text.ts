// How a path's growth and a disk's fill are written: "+1.2 GB a week over 4 weeks", "full in
// about 10 days", "needs 2 more snapshots".

import type { DiskFill, PathForecast } from '../bridge/wire'
import { formatChange } from './change-format'
import { formatSize } from './format'

const DAY_SECONDS = 86400

/** "4 weeks", "10 days", "1 day": the span the fit covers, in the unit a person would say. */
export function spanText(seconds: number): string {
  const days = Math.max(0, Math.round(seconds / DAY_SECONDS))
  if (days >= 14 && days % 7 === 0) return `${days / 7} weeks`
  if (days >= 14) return `${Math.round(days / 7)} weeks`
  return days === 1 ? '1 day' : `${days} days`
}

// Rates read per week: a day's growth is mostly noise next to a week's.
const WEEK_DAYS = 7

/** The seconds between the first and the last point the fit used. */
function usedSeconds(forecast: PathForecast): number {
  const used = forecast.points.filter((point) => point.used)
  return used.length === 0 ? 0 : used[used.length - 1].time - used[0].time
}

export interface GrowthSummary {
  /** "+1.2 GB a week over 4 weeks", "Shrinking: −300 MB a week over 2 weeks", "Steady over 3 weeks", "Needs 2 more snapshots". */
  headline: string
  /** "range +1 GB to +1.4 GB a week"; absent without a trend. */
  range?: string
  /** Set when the fit started again after a clean-up. */
  note?: string
}

export function growthSummary(forecast: PathForecast): GrowthSummary {
  if (forecast.trend === 'needs_more') {
    const n = forecast.more_needed
    const points = forecast.points.length
    // Enough snapshots, but all of one day or two: the next must come later.
    const later = points >= 3 ? ' on a later day' : ''
    return { headline: `Needs ${n === 1 ? 'one more snapshot' : `${n} more snapshots`}${later} to show a trend` }
  }
  const over = `over ${spanText(usedSeconds(forecast))}`
  const note = forecast.restarted ? 'since the last clean-up' : undefined
  const week = (perDay: number) => formatChange(perDay * WEEK_DAYS)
  const range = `range ${week(forecast.low_per_day)} to ${week(forecast.high_per_day)} a week`
  const rate = `${week(forecast.per_day)} a week`
  switch (forecast.trend) {
    case 'growing':
      return { headline: `${rate} ${over}`, range, note }
    case 'shrinking':
      return { headline: `Shrinking: ${rate} ${over}`, range, note }
    case 'steady':
      return { headline: `Steady ${over}`, range, note }
  }
}

/** "about 10 days", "about 3 weeks", "under a day". */
export function daysText(days: number): string {
  if (days < 1) return 'under a day'
  if (days >= 60) return `about ${Math.round(days / 30)} months`
  if (days >= 21) return `about ${Math.round(days / 7)} weeks`
  const whole = Math.round(days)
  return `about ${whole} ${whole === 1 ? 'day' : 'days'}`
}

/** "full in about 10 days (range 9 to 11 days)", "not growing", or null when the fit has no trend yet. */
export function diskFillText(forecast: PathForecast): string | null {
  const disk: DiskFill | null = forecast.disk
  if (!disk) return null
  if (forecast.trend === 'needs_more') return null
  if (disk.full_in_days === null) return 'not growing'
  const earliest = Math.round(disk.full_in_earliest_days ?? disk.full_in_days)
  const latest = disk.full_in_latest_days === null ? null : Math.round(disk.full_in_latest_days)
  const text = `full in ${daysText(disk.full_in_days)}`
  // A range of one day says nothing the estimate does not.
  if (latest === earliest) return text
  return `${text} (range ${earliest} to ${latest === null ? 'never' : `${latest} days`})`
}

/** "10 GB free of 500 GB", with "when last saved" for figures a save recorded. */
export function diskFreeText(disk: DiskFill): string {
  const text = `${formatSize(disk.free_bytes)} free of ${formatSize(disk.total_bytes)}`
  return disk.measured_at === null ? text : `${text} when last saved`
}
