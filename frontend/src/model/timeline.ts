// An entry's timeline: its snapshots newest first, each with the change since the one before.

import type { HistoryTimePoint } from '../bridge/wire'

/** One point of an entry's timeline: a snapshot that holds it, and the change since the point before. */
export interface TimelinePoint {
  point: HistoryTimePoint
  /** Bytes since the previous point; null for the first. */
  change: number | null
}

/** Newest first, each with its change from the point saved before it. */
export function timelineOf(points: readonly HistoryTimePoint[]): TimelinePoint[] {
  const ordered = [...points].sort((a, b) => a.date_sort_key - b.date_sort_key || a.stem.localeCompare(b.stem))
  return ordered.map((point, i) => ({ point, change: i === 0 ? null : point.size - ordered[i - 1].size })).reverse()
}
