import { afterEach, describe, expect, it } from 'vitest'
import { historyDomain, historyTicks, monthDayLabel, sampleDateLabel } from './history-axis'

const day = (year: number, month: number, date: number) => Date.UTC(year, month - 1, date)
const point = (timestamp: number) => ({ timestamp, sizeBytes: 1 })

describe('historyTicks', () => {
  it.each([
    ['no samples', [], []],
    ['one sample: one tick', [day(2025, 1, 5)], [day(2025, 1, 5)]],
    ['several: the first and the last only', [day(2025, 1, 5), day(2025, 2, 1), day(2025, 3, 9)], [day(2025, 1, 5), day(2025, 3, 9)]],
    ['two samples of one day: one tick', [day(2025, 1, 5), day(2025, 1, 5)], [day(2025, 1, 5)]],
  ])('%s', (_, timestamps, ticks) => {
    expect(historyTicks(timestamps.map(point))).toEqual(ticks)
  })
})

describe('historyDomain', () => {
  it.each([
    ['spans the oldest to the newest sample', [day(2025, 1, 5), day(2025, 2, 1), day(2025, 3, 9)], [day(2025, 1, 5), day(2025, 3, 9)]],
    ['widens a single day to the days around it', [day(2025, 1, 5), day(2025, 1, 5)], [day(2025, 1, 4), day(2025, 1, 6)]],
  ])('%s', (_, timestamps, domain) => {
    expect(historyDomain(timestamps.map(point))).toEqual(domain)
  })
})

describe('dates of samples', () => {
  const zone = process.env.TZ
  afterEach(() => {
    process.env.TZ = zone
  })

  // A sample is midnight UTC of its day: west of Greenwich that is still the day before locally.
  it.each(['America/Los_Angeles', 'Pacific/Auckland', 'UTC'])('keep their calendar day in %s', (timeZone) => {
    process.env.TZ = timeZone
    expect(monthDayLabel(day(2025, 1, 5))).toBe('1/5')
    expect(monthDayLabel(day(2024, 12, 31))).toBe('12/31')
    expect(sampleDateLabel(day(2025, 1, 5))).toBe(new Date(2025, 0, 5).toLocaleDateString())
  })

  it('leave a sample without a date blank in the tooltip', () => {
    expect(sampleDateLabel(0)).toBe('')
  })
})
