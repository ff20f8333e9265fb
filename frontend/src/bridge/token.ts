// The local server's per-run access token: read once from the address, kept for reloads.

const storageKey = 'ovelle-token'

function readToken(): string {
  const fromAddress = new URLSearchParams(window.location.search).get('token')
  try {
    if (fromAddress) sessionStorage.setItem(storageKey, fromAddress)
    return fromAddress ?? sessionStorage.getItem(storageKey) ?? ''
  } catch {
    // Storage may be switched off; the address still serves this load.
    return fromAddress ?? ''
  }
}

/**
 * The local server's access token for this run, read once from the page's address and kept for
 * the tab's session so that a reload without it still works. Empty in the desktop window, which
 * needs none. No cookie carries it: a browser would attach a cookie to another page's requests.
 */
export const accessToken: string = readToken()
