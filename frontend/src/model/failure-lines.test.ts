import { describe, expect, it } from 'vitest'
import { failureLines } from './failure-lines'

const record = (user: unknown, library: unknown, code: unknown = 3) => ({
  user_error_string_desc: user,
  library_generated_error_desc: library,
  err_code: code,
})

describe('failureLines', () => {
  it.each([
    ['both texts', record('Windows disk name is empty', 'disk I/O error', 2), { code: '2', libraryText: 'disk I/O error', userText: 'Windows disk name is empty' }],
    ['both "N/A"', record('N/A', 'N/A', 6), { code: '6' }],
    ['n/a in any letter case', record('n/A', 'n/a'), { code: '3' }],
    ['an empty text is still shown', record('', 'N/A'), { code: '3', userText: '' }],
    ['a text that only starts with N/A', record('N/A here', 'N/A'), { code: '3', userText: 'N/A here' }],
    ['a code written as it came', record('N/A', 'N/A', '0x7'), { code: '0x7' }],
    ['a record without texts', { err_code: 9 }, { code: '9' }],
    ['the bridge refusing a call', 'Command plugin:dialog|open not found', { code: '', libraryText: 'Command plugin:dialog|open not found' }],
    ['a lost connection', new TypeError('Failed to fetch'), { code: '', libraryText: 'Failed to fetch' }],
    ['anything else', 42, { code: '' }],
    ['nothing', null, { code: '' }],
  ])('%s', (_, failure, lines) => {
    expect(failureLines(failure)).toEqual(lines)
  })
})
