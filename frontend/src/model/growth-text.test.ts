import { describe, expect, it } from 'vitest'
import type { PathForecast } from '../bridge/wire'
import { daysText, diskFillText, growthSummary, spanText } from './growth-text'
import { growthLine } from './growth-line'

const GB = 1024 ** 3
const DAY = 86400

function forecast(more: Partial<PathForecast> = {}, days = 28): PathForecast {
  return {
    path: '/data',
    trend: 'growing',
    more_needed: 0,
    window_days: 28,
    per_day: GB / 7,
    low_per_day: GB / 7,
    high_per_day: (2 * GB) / 7,
    restarted: false,
    points: [
      { name: 'a', time: 0, size: 10 * GB, used: true },
      { name: 'b', time: days * DAY, size: 14 * GB, used: true },
    ],
    disk: null,
    ...more,
  }
}

describe('growth summary', () => {
  it.each([
    [forecast(), '+1 GB a week over 4 weeks', 'range +1 GB to +2 GB a week'],
    [forecast({ trend: 'shrinking', per_day: -GB / 7, low_per_day: -2 * GB / 7, high_per_day: -GB / 7 }, 10), 'Shrinking: \u22121 GB a week over 10 days', 'range \u22122 GB to \u22121 GB a week'],
    [forecast({ trend: 'steady', per_day: 0, low_per_day: -1, high_per_day: 1 }, 21), 'Steady over 3 weeks', 'range \u22127 B to +7 B a week'],
    [forecast({ trend: 'needs_more', more_needed: 1, points: [] }), 'Needs one more snapshot to show a trend', undefined],
    [forecast({ trend: 'needs_more', more_needed: 3, points: [] }), 'Needs 3 more snapshots to show a trend', undefined],
  ])('%#: %s', (f, headline, range) => {
    const summary = growthSummary(f)
    expect(summary.headline).toBe(headline)
    expect(summary.range).toBe(range)
  })

  it('says when three snapshots of one day need one on a later day, and when a clean-up restarted the fit', () => {
    const sameDay = [0, 1, 2].map((i) => ({ name: `s${i}`, time: i * 60, size: GB, used: true }))
    expect(growthSummary(forecast({ trend: 'needs_more', more_needed: 1, points: sameDay })).headline).toBe(
      'Needs one more snapshot on a later day to show a trend',
    )
    expect(growthSummary(forecast({ restarted: true })).note).toBe('since the last clean-up')
  })

  it('counts the span of the used points only', () => {
    const points = [
      { name: 'old', time: 0, size: GB, used: false },
      { name: 'a', time: 20 * DAY, size: GB, used: true },
      { name: 'b', time: 27 * DAY, size: 2 * GB, used: true },
    ]
    expect(growthSummary(forecast({ points })).headline).toBe('+1 GB a week over 7 days')
  })
})

describe('disk fill', () => {
  const disk = { mount_path: '/data/', total_bytes: 500 * GB, free_bytes: 10 * GB, measured_at: null }
  it.each([
    [{ ...disk, full_in_days: 10, full_in_earliest_days: 9.4, full_in_latest_days: 11.2 }, 'growing', 'full in about 10 days (range 9 to 11 days)'],
    [{ ...disk, full_in_days: 40, full_in_earliest_days: 30, full_in_latest_days: null }, 'growing', 'full in about 6 weeks (range 30 to never)'],
    [{ ...disk, full_in_days: 229.2, full_in_earliest_days: 228.9, full_in_latest_days: 229.4 }, 'growing', 'full in about 8 months'],
    [{ ...disk, full_in_days: null, full_in_earliest_days: null, full_in_latest_days: null }, 'shrinking', 'not growing'],
    [{ ...disk, full_in_days: null, full_in_earliest_days: null, full_in_latest_days: null }, 'needs_more', null],
  ] as const)('%#', (d, trend, text) => {
    expect(diskFillText(forecast({ disk: { ...d }, trend }))).toBe(text)
  })

  it('is nothing for a folder', () => {
    expect(diskFillText(forecast())).toBeNull()
  })
})

it.each([
  [0.4, 'under a day'],
  [1, 'about 1 day'],
  [10.4, 'about 10 days'],
  [30, 'about 4 weeks'],
  [200, 'about 7 months'],
])('days %s read "%s"', (days, text) => expect(daysText(days)).toBe(text))

it.each([
  [DAY, '1 day'],
  [10 * DAY, '10 days'],
  [28 * DAY, '4 weeks'],
  [30 * DAY, '4 weeks'],
])('a span of %s seconds reads "%s"', (seconds, text) => expect(spanText(seconds)).toBe(text))

describe('growth line', () => {
  it('runs through steady growth and, for a disk, meets full where the free space runs out', () => {
    const points = [0, 1, 2, 3].map((d) => ({ name: `s${d}`, time: d * DAY, size: 10 * GB + d * GB, used: true }))
    const disk = { mount_path: '/', total_bytes: 100 * GB, free_bytes: 5 * GB, full_in_days: 5, full_in_earliest_days: 5, full_in_latest_days: 5, measured_at: null }
    const line = growthLine(forecast({ points, per_day: GB, disk }))!
    expect(line.from).toEqual({ time: 0, size: 10 * GB })
    expect(line.to).toEqual({ time: 3 * DAY, size: 13 * GB })
    expect(line.full!.size).toBe(18 * GB)
    expect(line.full!.time).toBeCloseTo(8 * DAY)
  })

  it('is not pulled off by one outlier, and is nothing without a trend', () => {
    const sizes = [10, 11, 30, 13, 14]
    const points = sizes.map((size, d) => ({ name: `s${d}`, time: d * DAY, size: size * GB, used: true }))
    const line = growthLine(forecast({ points, per_day: GB }))!
    expect(line.from.size).toBe(10 * GB)
    expect(growthLine(forecast({ trend: 'needs_more', points }))).toBeNull()
  })
})
