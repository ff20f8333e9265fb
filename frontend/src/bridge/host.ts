import type { Outcome } from './wire'

interface WindowMessageHandler {
  postMessage(message: { cmd: string; args: object }): Promise<Outcome<unknown>>
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ovelle?: WindowMessageHandler } }
    __ovelleEvent?: (event: string, payload: unknown) => void
  }
}

/** The desktop window's message handler; absent when the page is served over HTTP. */
export const windowMessageHandler: WindowMessageHandler | undefined =
  window.webkit?.messageHandlers?.ovelle
