import { describe, expect, it } from 'vitest'
import { visibleName } from './visible-name'

describe('visibleName', () => {
  it.each([
    ['report.pdf', 'report.pdf'],
    ['Ünïcödé 写真 😀.png', 'Ünïcödé 写真 😀.png'],
    ['abc\u202Egpj.exe', 'abc\\u202egpj.exe'],
    ['a\u2066b\u2069c\u200fd', 'a\\u2066b\\u2069c\\u200fd'],
    ['zero\u200bwidth', 'zero\\u200bwidth'],
    ['esc\u001b[2J\u0007', 'esc\\x1b[2J\\x07'],
    ['two\nlines\r\tx', 'two\\nlines\\r\\tx'],
    ['c1\u0085\u009b', 'c1\\u0085\\u009b'],
    ['lossy\ufffd', 'lossy\ufffd'],
  ])('%j shows as %j', (name, shown) => {
    expect(visibleName(name)).toBe(shown)
  })
})
