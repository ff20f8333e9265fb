// Ages, short dates, stem times, list order and the forward order of two snapshots.

import { describe, expect, it } from 'vitest'
import type { ListedSnapshot } from './snapshot-list'
import { forwardPair, newestFirst, relativeAge, shortDateTime, snapshotRoots, stemDateTime } from './snapshot-time'

const info = (key: number, size: number, root?: string): ListedSnapshot => ({
  drive_letter: 'd',
  stem: `d_${key}_${size}`,
  date_time: `${String(key).slice(0, 4)}-${String(key).slice(4, 6)}-${String(key).slice(6, 8)} ${String(key).slice(8, 10)}:${String(key).slice(10, 12)}:00`,
  date_sort_key: key,
  size,
  root,
})

describe('snapshot times', () => {
  it('reads ages as a person says them', () => {
    const now = new Date(2026, 11, 16, 16, 31).getTime()
    const cases: [number, string][] = [
      [now - 20_000, 'just now'],
      [now + 20_000, 'just now'],
      [now - 5 * 60_000, '5 minutes ago'],
      [now - 3 * 3600_000, '3 hours ago'],
      [now - 24 * 3600_000, 'yesterday'],
      [now - 3 * 24 * 3600_000, '3 days ago'],
      [now - 15 * 24 * 3600_000, '2 weeks ago'],
      [now - 70 * 24 * 3600_000, '2 months ago'],
      [now - 400 * 24 * 3600_000, 'last year'],
    ]
    for (const [then, said] of cases) expect(relativeAge(then, now), said).toBe(said)
  })

  it('writes short dates with the year only when it is another year', () => {
    const now = new Date(2026, 11, 16, 17, 0).getTime()
    expect(shortDateTime(new Date(2026, 11, 16, 16, 31).getTime(), now)).toBe('16 Dec 16:31')
    expect(shortDateTime(new Date(2025, 0, 3, 9, 5).getTime(), now)).toBe('3 Jan 2025 09:05')
  })

  it('reads the save time out of a stem', () => {
    expect(stemDateTime('h_202612161631_1234')).toBe('2026-12-16 16:31:00')
    expect(stemDateTime('not a stem')).toBeNull()
  })

  it('lists newest first, snapshots of one minute in one stable order', () => {
    const list = [info(202612161637, 1), info(202612161639, 1), info(202612161640, 1), info(202612161632, 1), info(202612161639, 2)]
    expect(newestFirst(list).map((listed) => listed.stem)).toEqual([
      'd_202612161640_1',
      'd_202612161639_2',
      'd_202612161639_1',
      'd_202612161637_1',
      'd_202612161632_1',
    ])
  })

  it('puts the older snapshot first whichever was picked first', () => {
    const older = info(202612151200, 5)
    const newer = info(202612161200, 9)
    expect(forwardPair(older, newer)).toEqual({ base: older, target: newer })
    expect(forwardPair(newer, older)).toEqual({ base: older, target: newer })
  })

  it('names each root once', () => {
    expect(snapshotRoots([info(1, 1, '/a'), info(2, 1), info(3, 1, '/b'), info(4, 1, '/a')])).toEqual(['/a', '/b'])
  })
})
