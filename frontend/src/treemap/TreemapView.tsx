// The treemap view: the path back up, the map and its legend.

import { ChevronRight, LoaderCircle } from 'lucide-react'
import { Fragment, useEffect, useState } from 'react'
import type { ExplorerEntry } from '../model/entry'
import { splitRelativePath } from '../model/path'
import type { ColourMode } from './treemap-draw'
import { TreemapCanvas } from './TreemapCanvas'
import { TreemapLegend } from './TreemapLegend'
import { canList } from './treemap-data'
import { useTreemapChildren, type ListFolder } from './use-treemap-children'

interface TreemapViewProps {
  /** The scanned root: the top of the path back up. */
  scanRoot: ExplorerEntry
  /** The folder to show; the map follows it whenever it changes. */
  focus: ExplorerEntry
  mode: ColourMode
  listFolder: ListFolder
  onError: (error: unknown) => void
  selectedPath?: string
  onSelect: (entry: ExplorerEntry) => void
  /** Told of the entry under a right click (none over a lumped tile or outside the tiles). */
  onContextEntry?: (entry: ExplorerEntry | undefined) => void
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

export function TreemapView({ scanRoot, focus, mode, listFolder, onError, selectedPath, onSelect, onContextEntry }: TreemapViewProps) {
  const [mapRoot, setMapRoot] = useState(focus)
  useEffect(() => setMapRoot(focus), [focus])
  const { childrenOf, version, loading } = useTreemapChildren(mapRoot, scanRoot.id, listFolder, onError)
  const trail = pathDown(scanRoot, mapRoot, childrenOf)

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
      </nav>
      <TreemapCanvas
        root={mapRoot}
        childrenOf={childrenOf}
        version={version}
        mode={mode}
        selectedPath={selectedPath}
        onSelect={onSelect}
        onOpenFolder={setMapRoot}
        onContextEntry={onContextEntry}
      />
      {!canList(mapRoot) && (
        <p className="text-xs text-muted-foreground">The snapshot this folder was deleted from did not keep what was inside it.</p>
      )}
      <TreemapLegend mode={mode} />
    </section>
  )
}
