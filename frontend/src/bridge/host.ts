declare global {
  interface Window {
    webkit?: { messageHandlers?: { ovelle?: unknown } }
    __ovelleEvent?: (event: string, payload: unknown) => void
  }
}

/** True in the desktop window, whose shell hands events to the page by calling a function. */
export const inDesktopWindow: boolean = window.webkit?.messageHandlers?.ovelle !== undefined
