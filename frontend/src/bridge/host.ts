// Which door served the page: the desktop window, from its own scheme, or a browser tab.

declare global {
  interface Window {
    __ovelleEvent?: (event: string, payload: unknown) => void
  }
}

/** True in the desktop window, which serves the page from its own scheme and hands events to it by calling a function. */
export const inDesktopWindow: boolean = window.location.protocol === 'ovelle:'
