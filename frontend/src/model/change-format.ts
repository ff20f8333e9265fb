// How size changes and change summaries are written.

import type { ChangeCounts } from '../bridge/wire'
import { formatSize } from './format'

// U+2212: a true minus lines up with the plus sign in proportional text.
const MINUS = '\u2212'

/** A size change with its sign always shown: "+200 MB", "−50 MB"; no change reads "0 B". */
export function formatChange(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes === 0) return '0 B'
  return `${bytes > 0 ? '+' : MINUS}${formatSize(Math.abs(bytes))}`
}

/** The date part of a snapshot's "YYYY-MM-DD hh:mm:ss" text. */
export function snapshotDay(dateTime: string): string {
  return dateTime.split(' ')[0] ?? dateTime
}

const countOrder: [keyof ChangeCounts, string][] = [
  ['grown', 'grown'],
  ['shrunk', 'shrunk'],
  ['new', 'new'],
  ['deleted', 'deleted'],
]

/**
 * One line over the change list, e.g. "+1.2 GB since 2026-12-01: 14 grown, 3 new, 2 deleted".
 * Kinds that did not occur are left out; nothing changed at all reads "no changes".
 */
export function changeSummary(totalChange: number, sinceDay: string, counts: ChangeCounts): string {
  const parts = countOrder.filter(([key]) => counts[key] > 0).map(([key, word]) => `${counts[key]} ${word}`)
  return `${formatChange(totalChange)} since ${sinceDay}: ${parts.length > 0 ? parts.join(', ') : 'no changes'}`
}
