// What a notification shows of a failure.

import { isCommandError } from '../bridge/command-error'

/** What one notification shows of a failure value. Absent texts are left out. */
export interface FailureLines {
  /** The error code as it came, or empty text for a failure without one. */
  code: string
  libraryText?: string
  userText?: string
}

// The backend writes "N/A" where it has no text of that kind.
function shownText(text: unknown): string | undefined {
  if (typeof text !== 'string' || text.toLowerCase() === 'n/a') return undefined
  return text
}

/**
 * Reads an error record, or a failure that is not one: the bridge and the platform requests
 * fail with plain text, and a lost connection with an exception. Those have no code; their
 * text takes the place of the library text.
 */
export function failureLines(failure: unknown): FailureLines {
  if (isCommandError(failure)) {
    return {
      code: String(failure.err_code),
      libraryText: shownText(failure.library_generated_error_desc),
      userText: shownText(failure.user_error_string_desc),
    }
  }
  if (typeof failure === 'string') return { code: '', libraryText: failure }
  if (failure instanceof Error) return { code: '', libraryText: failure.message }
  return { code: '' }
}
