// Asking the backend for the map of a folder at the size on screen, as a hook.

import { useCallback, useLayoutEffect, useRef, useState } from 'react'
import { flushSync } from 'react-dom'
import { treemapLayout, treemapNames } from '../bridge/commands'
import type { TreemapAnswer } from '../bridge/treemap-answer'
import { tilesOf, withNames, type TreemapTiles } from './treemap-tiles'

export interface TreemapRequest {
  /** The folder's names from the scanned root; null when the map cannot be asked for. */
  words: string[] | null
  rootPath: string
  width: number
  height: number
  /** The compared snapshot's stem; empty for a plain map. */
  comparisonStem: string
  /** Changes whenever the tree itself changed, to ask again for the same folder. */
  treeVersion: unknown
  /** A file type whose tiles are highlighted; empty for none. */
  highlightType: string
}

// Maps asked for ahead of the hook, by request, and the size of the map last asked for.
const early = new Map<string, Promise<TreemapAnswer>>()
let lastSize = { width: 0, height: 0 }

const requestKey = (words: string[], width: number, height: number, comparisonStem: string, treeVersion: unknown, highlightType: string) =>
  JSON.stringify([words, width, height, comparisonStem, String(treeVersion), highlightType])

/**
 * Asks for the map of a folder about to be shown, at the size of the map on screen, before the
 * table's listing of the same folder is sent: the backend answers the tree's queries one at a
 * time, and a listing of 100,000 files would otherwise keep the map waiting.
 */
export function requestTreemapEarly(words: string[], comparisonStem: string, treeVersion: unknown, highlightType: string) {
  const { width, height } = lastSize
  if (width <= 0 || height <= 0) return
  const key = requestKey(words, width, height, comparisonStem, treeVersion, highlightType)
  if (early.has(key)) return
  const answer = treemapLayout(words, width, height, comparisonStem, highlightType, true)
  // Reported by the hook when it takes the answer, not as an unhandled rejection before.
  answer.catch(() => undefined)
  early.set(key, answer)
}

/**
 * The latest map asked for. The previous one stays until the next arrives, so a resize or a
 * zoom never flashes an empty map; answers to requests overtaken by newer ones are dropped.
 * The map comes lean, painted at once; the names of its small tiles come in a second answer,
 * asked for by `needNames`. `paintNow` is given each new map as soon as it is answered.
 */
export function useTreemapLayout(request: TreemapRequest, onError: (error: unknown) => void, paintNow?: (tiles: TreemapTiles) => void) {
  const [tiles, setTiles] = useState<TreemapTiles | undefined>(undefined)
  const [loading, setLoading] = useState(false)
  const { words, rootPath, width, height, comparisonStem, treeVersion, highlightType } = request
  const key = words === null ? null : JSON.stringify(words)
  const shownFor = useRef('')
  // The layout last asked for, until it is answered.
  const inFlight = useRef<Promise<unknown> | null>(null)
  // Asks for the names of the lean map on screen, once.
  const names = useRef<(() => void) | null>(null)
  // Read when an answer comes: a new painter alone asks for nothing.
  const painter = useRef(paintNow)
  painter.current = paintNow

  // Asked for as the new size or folder is committed, not once the frame after it is painted.
  useLayoutEffect(() => {
    if (key === null || width <= 0 || height <= 0) return
    let current = true
    setLoading(true)
    lastSize = { width, height }
    const folder = JSON.parse(key) as string[]
    const ask = JSON.stringify([key, rootPath, comparisonStem, String(treeVersion), highlightType])
    // The same map at another size: the size is what changed.
    const resized = shownFor.current === ask
    shownFor.current = ask
    names.current = null
    const layOut = () => {
      const asked = requestKey(folder, width, height, comparisonStem, treeVersion, highlightType)
      const sent = early.get(asked)
      early.clear()
      const asking = sent ?? treemapLayout(folder, width, height, comparisonStem, highlightType, true)
      const settled = asking.catch(() => undefined)
      inFlight.current = settled
      void settled.then(() => inFlight.current === settled && (inFlight.current = null))
      asking
        .then((answer) => {
          if (!current) return
          const tiles = tilesOf(answer, rootPath, highlightType)
          painter.current?.(tiles)
          // Shown with the frame that shows the painted map, not a frame or two later.
          flushSync(() => {
            setTiles(tiles)
            setLoading(false)
          })
          if (!answer.lean) return
          // Its small tiles' names are asked for when the map is first pointed at, focused or
          // selected in: a map only looked at, or resized at once, never costs a second layout.
          names.current = () =>
            void treemapNames(folder, width, height, comparisonStem, highlightType)
              .then((answered) => current && setTiles((shown) => (shown === tiles ? withNames(tiles, answered) : shown)))
              .catch((error: unknown) => current && onError(error))
        })
        .catch((error: unknown) => current && onError(error))
        .finally(() => current && setLoading(false))
    }
    // While the window is dragged, a new size is asked for once the layout before is answered,
    // not once a frame: the map on screen is stretched to the window meanwhile.
    const before = resized ? inFlight.current : null
    if (before) void before.then(() => current && layOut())
    else layOut()
    return () => {
      current = false
    }
  }, [key, rootPath, width, height, comparisonStem, treeVersion, highlightType, onError])

  const needNames = useCallback(() => {
    const ask = names.current
    names.current = null
    ask?.()
  }, [])

  return { tiles, loading, needNames }
}
