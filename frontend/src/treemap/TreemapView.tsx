// The treemap view: the path back up, the map and its legend.

import { ChevronRight, LoaderCircle, X } from 'lucide-react'
import { Fragment, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react'
import { flushSync } from 'react-dom'
import type { ExplorerEntry } from '../model/entry'
import { joinPath, splitRelativePath } from '../model/path'
import type { ColourMode } from './treemap-draw'
import { TreemapCanvas } from './TreemapCanvas'
import { TreemapLegend } from './TreemapLegend'
import type { TreemapTiles } from './treemap-tiles'
import { useTreemapLayout } from './use-treemap-layout'

interface TreemapViewProps {
  /** The scanned root: the top of the path back up. */
  scanRoot: ExplorerEntry
  /** The folder to show; the map follows it whenever it changes. */
  focus: ExplorerEntry
  mode: ColourMode
  /** The compared snapshot's stem; empty for a plain map. */
  comparisonStem: string
  /** Changes whenever the tree changed in place (a trash, a delete): the map is asked for again. */
  treeVersion: unknown
  onError: (error: unknown) => void
  selectedPath?: string
  onSelect: (entry: ExplorerEntry) => void
  /** Told of the entry under a right click (none over a merged tile or outside the tiles). */
  onContextEntry?: (entry: ExplorerEntry | undefined) => void
  /** A file type whose tiles stand out, the others dimmed; empty for none. */
  highlightType?: string
  /** Drops the highlighted type. */
  onClearHighlight?: () => void
}

/** The folders from the scanned root down to `target`, found through the loaded children. */
export function pathDown(
  scanRoot: ExplorerEntry,
  target: ExplorerEntry,
  childrenOf: (entry: ExplorerEntry) => readonly ExplorerEntry[] | undefined,
): ExplorerEntry[] {
  const trail = [scanRoot]
  let current = scanRoot
  for (const word of splitRelativePath(scanRoot.path, target.path)) {
    const next = childrenOf(current)?.find((child) => child.directory && child.name === word)
    if (!next) break
    trail.push(next)
    current = next
  }
  // The target itself always ends the trail, even when a folder between is not loaded.
  if (trail[trail.length - 1].path !== target.path) trail.push(target)
  return trail
}

/** Every folder from the scanned root down to `target`, by the names between them. */
export function foldersDown(scanRoot: ExplorerEntry, target: ExplorerEntry): ExplorerEntry[] {
  const trail = [scanRoot]
  let path = scanRoot.path
  for (const name of splitRelativePath(scanRoot.path, target.path)) {
    path = joinPath(path, name)
    trail.push({ id: '', name, path, size: 0, directory: true })
  }
  return trail
}

/** Follows an element's size in whole CSS pixels. */
function useElementSize(ref: React.RefObject<HTMLElement | null>) {
  const [size, setSize] = useState({ width: 0, height: 0 })
  useLayoutEffect(() => {
    const element = ref.current
    if (!element) return
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight })
    measure()
    // Told of a new size while the browser renders its frame: the map is stretched in that very
    // frame and its new layout asked for now, not after a render and a frame more.
    const observer = new ResizeObserver(() => flushSync(measure))
    observer.observe(element)
    return () => observer.disconnect()
  }, [ref])
  return size
}

export function TreemapView({
  scanRoot,
  focus,
  mode,
  comparisonStem,
  treeVersion,
  onError,
  selectedPath,
  onSelect,
  onContextEntry,
  highlightType = '',
  onClearHighlight,
}: TreemapViewProps) {
  const [mapRoot, setMapRoot] = useState(focus)
  useEffect(() => setMapRoot(focus), [focus])
  const boxRef = useRef<HTMLDivElement>(null)
  const { width, height } = useElementSize(boxRef)
  const trail = foldersDown(scanRoot, mapRoot)
  const painter = useRef<((tiles: TreemapTiles) => void) | null>(null)
  const paintNow = useCallback((tiles: TreemapTiles) => painter.current?.(tiles), [])
  const { tiles, loading, needNames } = useTreemapLayout(
    { words: splitRelativePath(scanRoot.path, mapRoot.path), rootPath: mapRoot.path, width, height, comparisonStem, treeVersion, highlightType },
    onError,
    paintNow,
  )

  return (
    <section aria-label="Treemap" className="flex h-full min-h-0 flex-col gap-1">
      <nav aria-label="Treemap path" className="flex min-w-0 flex-wrap items-center gap-0.5 font-mono text-xs">
        {trail.map((folder, index) => (
          <Fragment key={folder.path}>
            {index > 0 && <ChevronRight aria-hidden className="size-3 shrink-0 text-muted-foreground" />}
            {index === trail.length - 1 ? (
              <span aria-current="location" className="truncate font-semibold">
                {folder.name}
              </span>
            ) : (
              <button type="button" className="truncate text-muted-foreground hover:text-foreground hover:underline" onClick={() => setMapRoot(folder)}>
                {folder.name}
              </button>
            )}
          </Fragment>
        ))}
        {loading && <LoaderCircle role="status" aria-label="Loading treemap" className="ml-1 size-3 animate-spin text-muted-foreground" />}
        {highlightType && (
          <span className="ml-auto inline-flex items-center gap-1 rounded-sm border border-share-bar px-1.5 font-sans text-[11px]">
            <span>
              Highlighted: <span className="font-mono font-semibold">{highlightType}</span>
            </span>
            {onClearHighlight && (
              <button type="button" aria-label={`Clear the ${highlightType} highlight`} className="text-muted-foreground hover:text-foreground" onClick={onClearHighlight}>
                <X aria-hidden className="size-3" />
              </button>
            )}
          </span>
        )}
      </nav>
      <div ref={boxRef} className="relative flex min-h-0 flex-1">
        <TreemapCanvas
          tiles={tiles}
          width={width}
          height={height}
          mode={mode}
          selectedPath={selectedPath}
          onSelect={onSelect}
          onOpenFolder={setMapRoot}
          onOpenParent={() => trail.length > 1 && setMapRoot(trail[trail.length - 2])}
          onContextEntry={onContextEntry}
          onNeedNames={needNames}
          painter={painter}
        />
      </div>
      <TreemapLegend mode={mode} />
    </section>
  )
}
