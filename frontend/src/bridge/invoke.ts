// The one way a command reaches the backend and its answer comes back.

import { accessToken } from './token'
import type { Outcome } from './wire'

/**
 * Sends one command or platform request. Resolves with the result; rejects with the
 * CommandError record, or with the bridge's text when the bridge refused the call. `read` reads
 * the answer's text in place of JSON.parse.
 */
export async function invokeCommand<T>(name: string, args: object = {}, read?: (text: string) => unknown): Promise<T> {
  // One transport for both doors: the window serves /ipc/ on the page's own origin too, and
  // carries large answers far better this way than script messages could.
  const headers: Record<string, string> = { 'Content-Type': 'application/json' }
  if (accessToken) headers['X-Ovelle-Token'] = accessToken
  const response = await fetch(`/ipc/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers,
    body: JSON.stringify(args),
  })
  if (!response.ok) {
    throw `${response.status} ${response.statusText}: ${await response.text()}`
  }
  const outcome = (read ? read(await response.text()) : await response.json()) as Outcome<T>
  if ('ok' in outcome) return outcome.ok
  if ('err' in outcome) throw outcome.err
  if ('rejected' in outcome) throw outcome.rejected
  throw `unreadable answer to ${name}: ${JSON.stringify(outcome)}`
}
