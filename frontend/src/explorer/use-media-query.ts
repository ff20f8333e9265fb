// A media query as a hook: the explorer lays itself out by window width.

import { useSyncExternalStore } from 'react'

// Where media queries are not available (test documents), nothing matches.
const queryList = (query: string) => (typeof window.matchMedia === 'function' ? window.matchMedia(query) : null)

/** Whether a media query matches now, following its changes. */
export function useMediaQuery(query: string): boolean {
  return useSyncExternalStore(
    (notify) => {
      const list = queryList(query)
      list?.addEventListener('change', notify)
      return () => list?.removeEventListener('change', notify)
    },
    () => queryList(query)?.matches ?? false,
  )
}
