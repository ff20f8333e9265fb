import { windowMessageHandler } from './host'
import type { Outcome } from './wire'

type Transport = (name: string, args: object) => Promise<Outcome<unknown>>

const viaWindow: Transport = (name, args) => windowMessageHandler!.postMessage({ cmd: name, args })

const viaHttp: Transport = async (name, args) => {
  // The session cookie set by the page's first request carries the server's token.
  const response = await fetch(`/ipc/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  })
  if (!response.ok) {
    throw `${response.status} ${response.statusText}: ${await response.text()}`
  }
  return response.json()
}

const transport: Transport = windowMessageHandler ? viaWindow : viaHttp

/**
 * Sends one command or platform request. Resolves with the result; rejects with the
 * CommandError record, or with the bridge's text when the bridge refused the call.
 */
export async function invokeCommand<T>(name: string, args: object = {}): Promise<T> {
  const outcome = await transport(name, args)
  if ('ok' in outcome) return outcome.ok as T
  if ('err' in outcome) throw outcome.err
  if ('rejected' in outcome) throw outcome.rejected
  throw `unreadable answer to ${name}: ${JSON.stringify(outcome)}`
}
