import { describe, expect, it } from 'vitest'
import { ErrorKind, isErrorOfKind, isScanCancelled } from './command-error'

const record = (err_code: number, user: string, library = 'N/A') => ({
  user_error_string_desc: user,
  library_generated_error_desc: library,
  err_code,
})

describe('isScanCancelled', () => {
  it.each([
    ['the cancel answer', record(5, 'Scan cancelled'), true],
    ['another custom error', record(5, 'Scan already running'), false],
    ['the same text under another kind', record(1, 'Scan cancelled'), false],
    ['plain text from the bridge', 'Scan cancelled', false],
    ['nothing', undefined, false],
  ])('%s', (_, failure, cancelled) => {
    expect(isScanCancelled(failure)).toBe(cancelled)
  })
})

describe('isErrorOfKind', () => {
  it('matches any of the kinds given, and only error records', () => {
    const unreadable = [ErrorKind.SqliteError, ErrorKind.FileSystemError] as const
    expect(isErrorOfKind(record(2, 'N/A', 'file is not a database'), ...unreadable)).toBe(true)
    expect(isErrorOfKind(record(3, 'N/A', 'No such file or directory (os error 2)'), ...unreadable)).toBe(true)
    expect(isErrorOfKind(record(1, 'Path not found'), ...unreadable)).toBe(false)
    expect(isErrorOfKind({ err: 2 }, ...unreadable)).toBe(false)
  })
})
