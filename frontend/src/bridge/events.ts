// Backend events (scan progress) for the page: one subscription per event name, whichever door
// the page was served through.

import { inDesktopWindow } from './host'
import { invokeCommand } from './invoke'
import { accessToken } from './token'

type Handler = (payload: unknown) => void

const handlersByEvent = new Map<string, Set<Handler>>()

function deliver(event: string, payload: unknown) {
  handlersByEvent.get(event)?.forEach((handler) => handler(payload))
}

// The window calls this once per event, however many listeners the page has.
if (inDesktopWindow) window.__ovelleEvent = deliver

let eventStream: EventSource | undefined

function receiveFromServer(event: string) {
  // An event stream cannot send headers, so the token goes in its address.
  eventStream ??= new EventSource(`/events?token=${encodeURIComponent(accessToken)}`)
  eventStream.addEventListener(event, (message) => deliver(event, JSON.parse(message.data)))
}

/**
 * Subscribes to a backend event. The returned function ends the subscription; failures of
 * either request go to onFailure.
 */
export function listen<T>(
  event: string,
  handler: (payload: T) => void,
  onFailure: (error: unknown) => void,
): () => void {
  let handlers = handlersByEvent.get(event)
  if (!handlers) {
    handlers = new Set()
    handlersByEvent.set(event, handlers)
    if (!inDesktopWindow) receiveFromServer(event)
  }
  const ownHandler = handler as Handler
  handlers.add(ownHandler)

  const eventId = invokeCommand<number>('plugin:event|listen', { event })
  eventId.catch(onFailure)

  let ended = false
  return () => {
    if (ended) return
    ended = true
    handlers.delete(ownHandler)
    eventId.then(
      (id) => invokeCommand('plugin:event|unlisten', { event, eventId: id }).catch(onFailure),
      () => {},
    )
  }
}
