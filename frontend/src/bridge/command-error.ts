// The backend's error record by kind. Failures are told apart here, by name, so no view or store
// compares bare codes or message texts.

import type { CommandError } from './wire'

/** Each kind's `err_code`, as the backend numbers them. */
export const ErrorKind = {
  GeneralLogicalErr: 1,
  SqliteError: 2,
  FileSystemError: 3,
  StartupError: 4,
  CustomError: 5,
  DatabaseGeneralErr: 6,
  DateParseError: 7,
  ParseIntError: 8,
  FrameworkError: 9,
} as const

export type ErrorKind = (typeof ErrorKind)[keyof typeof ErrorKind]

/** The backend's text for a scan the user stopped, a CustomError. */
export const SCAN_CANCELLED_MESSAGE = 'Scan cancelled'

/** Whether a failure is an error record; the bridge and platform requests can fail with plain text. */
export function isCommandError(failure: unknown): failure is CommandError {
  return typeof failure === 'object' && failure !== null && 'err_code' in failure
}

/** Whether a failure is an error record of one of `kinds`. */
export function isErrorOfKind(failure: unknown, ...kinds: ErrorKind[]): boolean {
  return isCommandError(failure) && (kinds as number[]).includes(failure.err_code)
}

/** The answer of a scan stopped by the user: not a failure, nothing to list. */
export function isScanCancelled(failure: unknown): boolean {
  return isErrorOfKind(failure, ErrorKind.CustomError) && (failure as CommandError).user_error_string_desc === SCAN_CANCELLED_MESSAGE
}
