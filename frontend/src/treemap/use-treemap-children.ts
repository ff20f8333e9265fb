// Loading the folders the treemap needs, as a hook.

import { useEffect, useMemo, useState } from 'react'
import type { ExplorerEntry } from '../model/entry'
import { foldersToLoad, TreemapChildren } from './treemap-data'

/** Lists one folder's children; rejects as the backend does. */
export type ListFolder = (folder: ExplorerEntry) => Promise<ExplorerEntry[]>

// Per map, a bound on the queries sent: deep, wide trees must not flood the backend.
const QUERY_BUDGET = 48

/**
 * Loads the children the treemap of `root` shows, one level at a time, largest first, and
 * answers a version that changes whenever more arrived. The cache lives as long as `scanKey`.
 */
export function useTreemapChildren(root: ExplorerEntry, scanKey: unknown, listFolder: ListFolder, onError: (error: unknown) => void) {
  const children = useMemo(() => new TreemapChildren(), [scanKey])
  const [version, setVersion] = useState(0)
  const [loading, setLoading] = useState(false)

  useEffect(() => {
    let cancelled = false
    const run = async () => {
      let budget = QUERY_BUDGET
      setLoading(true)
      while (!cancelled && budget > 0) {
        const plan = foldersToLoad(root, children.childrenOf).slice(0, budget)
        if (plan.length === 0) break
        budget -= plan.length
        await Promise.all(
          plan.map(async (folder) => {
            try {
              children.set(folder, await listFolder(folder))
            } catch (error) {
              // Shown empty and not asked again for this scan.
              children.set(folder, [])
              onError(error)
            }
          }),
        )
        if (!cancelled) setVersion((v) => v + 1)
      }
      if (!cancelled) setLoading(false)
    }
    void run()
    return () => {
      cancelled = true
    }
  }, [root, children, listFolder, onError])

  return { childrenOf: children.childrenOf, version, loading }
}
