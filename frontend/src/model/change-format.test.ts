import { describe, expect, it } from 'vitest'
import { changeSummary, formatChange, snapshotDay } from './change-format'

describe('formatChange', () => {
  it.each([
    [200 * 1024 * 1024, '+200 MB'],
    [-50 * 1024 * 1024, '\u221250 MB'],
    [1536, '+1.5 KB'],
    [-1, '\u22121 B'],
    [0, '0 B'],
    [Number.NaN, '0 B'],
  ])('%s bytes read %s', (bytes, text) => {
    expect(formatChange(bytes)).toBe(text)
  })
})

describe('changeSummary', () => {
  const gigabytes = (n: number) => Math.round(n * 1024 ** 3)
  it.each([
    [gigabytes(1.2), { grown: 14, shrunk: 0, new: 3, deleted: 2 }, '+1.2 GB since 2026-12-01: 14 grown, 3 new, 2 deleted'],
    [-2048, { grown: 0, shrunk: 1, new: 0, deleted: 4 }, '\u22122 KB since 2026-12-01: 1 shrunk, 4 deleted'],
    [0, { grown: 1, shrunk: 1, new: 0, deleted: 0 }, '0 B since 2026-12-01: 1 grown, 1 shrunk'],
    [0, { grown: 0, shrunk: 0, new: 0, deleted: 0 }, '0 B since 2026-12-01: no changes'],
  ])('total %s with %o', (total, counts, line) => {
    expect(changeSummary(total, '2026-12-01', counts)).toBe(line)
  })
})

describe('snapshotDay', () => {
  it.each([
    ['2026-12-01 09:15:00', '2026-12-01'],
    ['2026-12-01', '2026-12-01'],
  ])('%s is the day %s', (text, day) => {
    expect(snapshotDay(text)).toBe(day)
  })
})
