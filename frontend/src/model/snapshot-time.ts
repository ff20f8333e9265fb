// Snapshot times as people read them: short dates, relative ages, newest-first order, forward pairs.

import type { ListedSnapshot } from './snapshot-list'

/** A snapshot's "YYYY-MM-DD hh:mm:ss" local save time in milliseconds since the epoch. */
export function localTimeOf(dateTime: string): number {
  return new Date(dateTime.replace(' ', 'T')).getTime()
}

/** The save time written in a stem (LETTER_YYYYMMDDhhmm_SIZE) as "YYYY-MM-DD hh:mm:00", or null. */
export function stemDateTime(stem: string): string | null {
  const match = /_(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})_/.exec(stem)
  if (!match) return null
  const [, y, mo, d, h, mi] = match
  return `${y}-${mo}-${d} ${h}:${mi}:00`
}

const months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']

/**
 * A moment as the line above the table names it: "16 Dec 16:31", with the year when it is not
 * the year of `now` ("3 Jan 2025 09:05").
 */
export function shortDateTime(milliseconds: number, now: number = Date.now()): string {
  const t = new Date(milliseconds)
  const year = t.getFullYear() === new Date(now).getFullYear() ? '' : ` ${t.getFullYear()}`
  const two = (n: number) => String(n).padStart(2, '0')
  return `${t.getDate()} ${months[t.getMonth()]}${year} ${two(t.getHours())}:${two(t.getMinutes())}`
}

const relative = new Intl.RelativeTimeFormat('en-US', { numeric: 'auto' })

const steps: [Intl.RelativeTimeFormatUnit, number][] = [
  ['year', 365 * 24 * 3600],
  ['month', 30 * 24 * 3600],
  ['week', 7 * 24 * 3600],
  ['day', 24 * 3600],
  ['hour', 3600],
  ['minute', 60],
]

/** How long ago `then` was, seen from `now`: "3 days ago", "yesterday", "5 minutes ago", "just now". */
export function relativeAge(then: number, now: number = Date.now()): string {
  const seconds = Math.round((now - then) / 1000)
  // Snapshots are named to the minute: a save of this minute is "just now", never "in 20 seconds".
  if (Math.abs(seconds) < 60) return 'just now'
  for (const [unit, length] of steps) {
    if (Math.abs(seconds) >= length) return relative.format(-Math.trunc(seconds / length), unit)
  }
  return 'just now'
}

/** Newest first; snapshots of one minute by stem, so the order is the same on every call. */
export function newestFirst(snapshots: readonly ListedSnapshot[]): ListedSnapshot[] {
  return [...snapshots].sort((a, b) =>
    a.date_sort_key !== b.date_sort_key ? b.date_sort_key - a.date_sort_key : b.stem.localeCompare(a.stem),
  )
}

/** True when `a` was saved before `b` (of one minute: by stem, as newestFirst orders them). */
export function savedBefore(a: ListedSnapshot, b: ListedSnapshot): boolean {
  if (a.date_sort_key !== b.date_sort_key) return a.date_sort_key < b.date_sort_key
  return a.stem.localeCompare(b.stem) < 0
}

/** Two snapshots in the order time runs: the older is the base, whichever was picked first. */
export function forwardPair(first: ListedSnapshot, second: ListedSnapshot): { base: ListedSnapshot; target: ListedSnapshot } {
  return savedBefore(second, first) ? { base: second, target: first } : { base: first, target: second }
}

/** The roots of the listed snapshots, each once, in the order of `snapshots`. */
export function snapshotRoots(snapshots: readonly ListedSnapshot[]): string[] {
  const roots: string[] = []
  for (const info of snapshots) if (info.root !== undefined && !roots.includes(info.root)) roots.push(info.root)
  return roots
}
