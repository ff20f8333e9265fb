import { describe, expect, it } from 'vitest'
import { formatCount, formatDateTime, formatElapsed, formatSize } from './format'

describe('formatSize', () => {
  it.each([
    [0, '0 B'],
    [undefined, '0 B'],
    [null, '0 B'],
    [Number.NaN, '0 B'],
    [1, '1 B'],
    [1000, '1000 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1025, '1 KB'],
    [1536, '1.5 KB'],
    [1152, '1.13 KB'], // 1.125 KB: a half rounds up
    [1048575, '1 MB'], // 1023.999 KB carries over
    [5000000, '4.77 MB'],
    [-1536, '-1.5 KB'],
    [-1048575, '-1 MB'],
    [1024 ** 3 * 2.5, '2.5 GB'],
    [1024 ** 8, '1 YB'],
    [1024 ** 9, '1024 YB'], // no unit beyond YB
  ])('%s gives %s', (value, text) => {
    expect(formatSize(value)).toBe(text)
  })
})

describe('formatDateTime', () => {
  // ICU may put a narrow no-break space before AM/PM; the wording is what matters.
  const plain = (text: string) => text.replace(/\s/g, ' ')

  it.each([
    ['2025-01-05 15:07:00', 'January 5, 2025 at 3:07 PM'],
    ['2024-12-31 00:05:00', 'December 31, 2024 at 12:05 AM'],
    ['2023-07-14 12:00:00', 'July 14, 2023 at 12:00 PM'],
  ])('%s reads as local time %s', (text, shown) => {
    expect(plain(formatDateTime(text))).toBe(shown)
  })
})

describe('formatElapsed', () => {
  it.each([
    [0, '0:00'],
    [999, '0:00'],
    [7_000, '0:07'],
    [754_000, '12:34'],
    [3_723_000, '1:02:03'],
    [-5, '0:00'],
  ])('%i ms reads %s', (milliseconds, text) => {
    expect(formatElapsed(milliseconds)).toBe(text)
  })
})

describe('formatCount', () => {
  it.each([
    [0, '0'],
    [999, '999'],
    [120000, '120,000'],
    [1234567.6, '1,234,568'],
  ])('%d reads %s', (count, text) => {
    expect(formatCount(count)).toBe(text)
  })
})
