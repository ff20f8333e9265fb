// The typed folder path spelled as a scan will spell it, for finding snapshots of the same root.

import { useEffect, useState } from 'react'
import { resolvePath } from '../bridge/commands'

/**
 * The typed path as a scan will spell it ("~/projects/" reads "/home/ann/projects"), so that the
 * snapshots of the same folder are found whatever the spelling. The typed text until the
 * backend answers; asked again only after typing pauses. Disabled, the text as it is.
 */
export function useResolvedPath(typed: string, enabled = true): string {
  const [resolved, setResolved] = useState({ typed, path: typed })
  useEffect(() => {
    if (!enabled || typed === '') return
    let current = true
    const timer = setTimeout(() => {
      resolvePath(typed).then(
        (path) => current && setResolved({ typed, path }),
        // Left as typed: the scan itself reports what is wrong with the path.
        () => undefined,
      )
    }, 150)
    return () => {
      current = false
      clearTimeout(timer)
    }
  }, [typed, enabled])
  return enabled && resolved.typed === typed ? resolved.path : typed
}
