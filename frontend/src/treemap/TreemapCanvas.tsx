// The treemap drawn on a canvas, with hover, click and zoom.

import { useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from 'react'
import type { ExplorerEntry } from '../model/entry'
import { formatSize } from '../model/format'
import { formatChange } from '../model/change-format'
import { changeOf } from './treemap-colours'
import { drawTreemap, markPatterns, type ColourMode } from './treemap-draw'
import { layoutTreemap, tileAt, type Tile } from './treemap-layout'

interface TreemapCanvasProps {
  /** The folder whose contents fill the map. */
  root: ExplorerEntry
  childrenOf: (entry: ExplorerEntry) => readonly ExplorerEntry[] | undefined
  /** Changes whenever more children arrived, to lay out again. */
  version: number
  mode: ColourMode
  selectedPath?: string
  onSelect: (entry: ExplorerEntry) => void
  onOpenFolder: (entry: ExplorerEntry) => void
  onContextEntry?: (entry: ExplorerEntry | undefined) => void
}

interface Hover {
  tile: Tile<ExplorerEntry>
  x: number
  y: number
}

/** Follows an element's size in CSS pixels. */
function useElementSize(ref: React.RefObject<HTMLElement | null>) {
  const [size, setSize] = useState({ width: 0, height: 0 })
  useLayoutEffect(() => {
    const element = ref.current
    if (!element) return
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight })
    measure()
    const observer = new ResizeObserver(measure)
    observer.observe(element)
    return () => observer.disconnect()
  }, [ref])
  return size
}

export function TreemapCanvas({ root, childrenOf, version, mode, selectedPath, onSelect, onOpenFolder, onContextEntry }: TreemapCanvasProps) {
  const boxRef = useRef<HTMLDivElement>(null)
  const canvasRef = useRef<HTMLCanvasElement>(null)
  const { width, height } = useElementSize(boxRef)
  // Where the pointer is; the tile under it is looked up in the layout on screen, so a zoom or a
  // new layout never leaves the outline of a tile that is gone.
  const [pointer, setPointer] = useState<{ x: number; y: number } | null>(null)

  const rootChildren = childrenOf(root)
  const layoutMs = useRef(0)
  const tiles = useMemo(() => {
    const started = performance.now()
    const laid = rootChildren ? layoutTreemap(rootChildren, childrenOf, { x: 0, y: 0, w: width, h: height }) : []
    layoutMs.current = performance.now() - started
    return laid
    // version: more children were loaded into the same cache.
  }, [rootChildren, childrenOf, width, height, version])

  useEffect(() => {
    const canvas = canvasRef.current
    const ctx = canvas?.getContext('2d')
    if (!canvas || !ctx || width === 0 || height === 0) return
    const scale = window.devicePixelRatio || 1
    canvas.width = Math.round(width * scale)
    canvas.height = Math.round(height * scale)
    ctx.setTransform(scale, 0, 0, scale, 0, 0)
    const started = performance.now()
    drawTreemap(ctx, tiles, width, height, mode, markPatterns(ctx, scale))
    // What was drawn and how long it took, for benchmarks and end-to-end tests to read.
    Object.assign(canvas.dataset, {
      root: root.path,
      tiles: String(tiles.length),
      layoutMs: layoutMs.current.toFixed(1),
      drawMs: (performance.now() - started).toFixed(1),
    })
  }, [tiles, width, height, mode, root.path])

  const pointAt = (event: MouseEvent) => {
    const bounds = event.currentTarget.getBoundingClientRect()
    return [event.clientX - bounds.left, event.clientY - bounds.top] as const
  }
  const onMove = (event: MouseEvent) => {
    const [x, y] = pointAt(event)
    setPointer({ x, y })
  }
  const onClick = (event: MouseEvent) => {
    const tile = tileAt(tiles, ...pointAt(event))
    // The tile of many small entries stands for no one entry.
    if (tile && tile.lumped === undefined) onSelect(tile.node)
  }
  const onContextMenu = (event: MouseEvent) => {
    const tile = tileAt(tiles, ...pointAt(event))
    const entry = tile && tile.lumped === undefined ? tile.node : undefined
    // Acted on from its menu, the tile is selected first, as a click would.
    if (entry) onSelect(entry)
    onContextEntry?.(entry)
  }
  const onDoubleClick = (event: MouseEvent) => {
    const tile = tileAt(tiles, ...pointAt(event))
    if (!tile || tile.lumped !== undefined) return
    // A double click on a file re-roots at the folder tile around it.
    const folder = tile.node.directory ? tile : [...tiles].reverse().find((t) => t.node.directory && contains(t, tile))
    if (folder) onOpenFolder(folder.node)
  }

  const hoveredTile = pointer ? tileAt(tiles, pointer.x, pointer.y) : undefined
  const hover: Hover | null = hoveredTile && pointer ? { tile: hoveredTile, ...pointer } : null
  const selected = selectedPath ? tiles.find((tile) => tile.node.path === selectedPath) : undefined

  return (
    <div ref={boxRef} className="relative min-h-0 flex-1 overflow-hidden rounded-sm">
      <canvas
        ref={canvasRef}
        role="img"
        aria-label={`Treemap of ${root.path}`}
        className="absolute inset-0 size-full cursor-pointer"
        style={{ width, height }}
        onMouseMove={onMove}
        onMouseLeave={() => setPointer(null)}
        onClick={onClick}
        onDoubleClick={onDoubleClick}
        onContextMenu={onContextMenu}
      />
      {rootChildren?.length === 0 && (
        <div className="absolute inset-0 flex items-center justify-center text-sm text-muted-foreground">Empty folder.</div>
      )}
      {selected && <TileOutline tile={selected} className="border-2 border-foreground" />}
      {hover && <TileOutline tile={hover.tile} className="border border-share-bar" />}
      {hover && <TileTooltip hover={hover} width={width} height={height} compare={mode === 'change'} />}
    </div>
  )
}

function contains(outer: Tile, inner: Tile): boolean {
  const a = outer.rect
  const b = inner.rect
  return outer !== inner && b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h
}

function TileOutline({ tile, className }: { tile: Tile; className: string }) {
  const { x, y, w, h } = tile.rect
  return <div className={`pointer-events-none absolute ${className}`} style={{ left: x, top: y, width: w, height: h }} />
}

function TileTooltip({ hover, width, height, compare }: { hover: Hover; width: number; height: number; compare: boolean }) {
  const { node } = hover.tile
  // Kept inside the map: flipped to the left or above the pointer near the far edges.
  const left = hover.x > width - 260 ? Math.max(0, hover.x - 256) : hover.x + 14
  const top = hover.y > height - 70 ? Math.max(0, hover.y - 64) : hover.y + 14
  return (
    <div
      role="tooltip"
      className="pointer-events-none absolute z-10 max-w-[250px] rounded-md border bg-popover px-2 py-1 text-xs text-popover-foreground shadow-md"
      style={{ left, top }}
    >
      <div className="break-all font-mono">{hover.tile.lumped === undefined ? node.path : node.name}</div>
      <div className="font-mono tabular-nums">
        {formatSize(node.diff?.deleted_flag ? 0 : node.size)}
        {compare && node.diff && <span className="ml-2">{changeOf(node) === 0 ? 'unchanged' : formatChange(changeOf(node))}</span>}
        {node.diff?.new_flag && <span className="ml-2">new</span>}
        {node.diff?.deleted_flag && <span className="ml-2">deleted</span>}
      </div>
    </div>
  )
}
