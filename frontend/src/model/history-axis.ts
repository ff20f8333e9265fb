// The time axis of the history chart: its range, ticks and labels.

import type { HistoryPoint } from './entry'

// Samples are dated by calendar day at midnight UTC, so every label is computed in UTC: a day
// must not shift to its neighbour in the user's time zone.

const DAY = 24 * 60 * 60 * 1000

/**
 * The time axis from the oldest to the newest sample. When all samples share one day the range
 * would be a single instant and the chart a line of no width: the day is then centred in a
 * range of one day either side.
 */
export function historyDomain(points: readonly HistoryPoint[]): [number, number] {
  const times = points.map((point) => point.timestamp)
  const oldest = Math.min(...times)
  const newest = Math.max(...times)
  return oldest === newest ? [oldest - DAY, newest + DAY] : [oldest, newest]
}

/** Tick positions: the first and the last sample only (one tick when they coincide). */
export function historyTicks(points: readonly HistoryPoint[]): number[] {
  if (points.length === 0) return []
  const first = points[0].timestamp
  const last = points[points.length - 1].timestamp
  return first === last ? [first] : [first, last]
}

/** Month/day without leading zeros, e.g. 1/5. */
export function monthDayLabel(timestamp: number): string {
  const date = new Date(timestamp)
  return `${date.getUTCMonth() + 1}/${date.getUTCDate()}`
}

/** The date in the user's short numeric form; empty for a sample without a date. */
export function sampleDateLabel(timestamp: number): string {
  return timestamp === 0 ? '' : new Date(timestamp).toLocaleDateString(undefined, { timeZone: 'UTC' })
}
