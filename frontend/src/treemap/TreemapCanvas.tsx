// The treemap drawn on a canvas, with hover, click, zoom and keys.

import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react'
import type { ExplorerEntry } from '../model/entry'
import { formatSize } from '../model/format'
import { formatChange } from '../model/change-format'
import { joinPath } from '../model/path'
import type { ColourMode } from './treemap-draw'
import { drawLabels, paintTiles } from './treemap-paint'
import {
  firstChildOf,
  folderTileOf,
  isFolder,
  isMerged,
  siblingOf,
  tileAt,
  tileChange,
  tileEntry,
  tileNamed,
  tilePath,
  tileRect,
  TILE_DELETED,
  TILE_NEW,
  type TreemapTiles,
} from './treemap-tiles'

interface TreemapCanvasProps {
  tiles: TreemapTiles | undefined
  /** The size on screen: a map laid out for another size is stretched to it until the next comes. */
  width: number
  height: number
  mode: ColourMode
  selectedPath?: string
  onSelect: (entry: ExplorerEntry) => void
  /** A folder tile opened by a double click or Enter. */
  onOpenFolder: (entry: ExplorerEntry) => void
  /** Up one level, by Backspace. */
  onOpenParent: () => void
  onContextEntry?: (entry: ExplorerEntry | undefined) => void
  /** The names of a lean map's small tiles are wanted: it is pointed at, focused or selected in. */
  onNeedNames?: () => void
  /** Set to what paints a map at once, ahead of the render that shows it. */
  painter?: { current: ((tiles: TreemapTiles) => void) | null }
}

/** The tile of `path`, found by its names down from the map's folder; -1 when it is not shown. */
function tileOfPath(tiles: TreemapTiles, path: string | undefined): number {
  if (!path || !path.startsWith(tiles.rootPath) || path === tiles.rootPath) return -1
  const words = path.slice(tiles.rootPath.length).split(/[/\\]/).filter((word) => word.length > 0)
  let parent = -1
  let found = -1
  for (const word of words) {
    found = -1
    for (let i = parent + 1; i < tiles.count; i++) {
      if (tiles.parents[i] === parent && tiles.names[i] === word && !isMerged(tiles, i)) {
        found = i
        break
      }
    }
    if (found < 0) return -1
    parent = found
  }
  return found
}

export function TreemapCanvas({ tiles, width, height, mode, selectedPath, onSelect, onOpenFolder, onOpenParent, onContextEntry, onNeedNames, painter }: TreemapCanvasProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null)
  // What is on the canvas: names that come later for the same map change nothing painted.
  const painted = useRef<{ rects: Int32Array; mode: ColourMode } | null>(null)
  // Where the pointer is; the tile under it is looked up in the map on screen, so a zoom or a
  // new layout never leaves the outline of a tile that is gone.
  const [pointer, setPointer] = useState<{ x: number; y: number } | null>(null)
  const [focused, setFocused] = useState(-1)
  const keyboardMenu = useRef(false)

  /** Paints `tiles` unless they are what the canvas shows already. */
  const paint = (tiles: TreemapTiles | undefined, mode: ColourMode) => {
    const canvas = canvasRef.current
    const ctx = canvas?.getContext('2d')
    if (!canvas || !ctx || !tiles || tiles.width === 0 || tiles.height === 0) return
    if (painted.current?.rects === tiles.rects && painted.current.mode === mode) return
    painted.current = { rects: tiles.rects, mode }
    const started = performance.now()
    const scale = window.devicePixelRatio || 1
    const image = paintTiles(tiles, mode, new ImageData(tiles.width, tiles.height))
    canvas.width = Math.round(tiles.width * scale)
    canvas.height = Math.round(tiles.height * scale)
    if (scale === 1) {
      ctx.putImageData(image, 0, 0)
    } else {
      const plain = new OffscreenCanvas(tiles.width, tiles.height)
      plain.getContext('2d')?.putImageData(image, 0, 0)
      ctx.imageSmoothingEnabled = false
      ctx.drawImage(plain, 0, 0, canvas.width, canvas.height)
    }
    ctx.setTransform(scale, 0, 0, scale, 0, 0)
    drawLabels(ctx, tiles, mode)
    setFocused(-1)
    // What was drawn and how long it took, for benchmarks and end-to-end tests to read.
    Object.assign(canvas.dataset, { root: tiles.rootPath, tiles: String(tiles.count), drawMs: (performance.now() - started).toFixed(1) })
  }
  // Only when the map or the colours change: a render still holding the map before one painted
  // at once must not paint it back.
  useEffect(() => paint(tiles, mode), [tiles, mode])
  // A new map is painted as soon as it is answered, in the same task: not after a render of the
  // page that may be busy with the table's listing of the same folder.
  const modeNow = useRef(mode)
  modeNow.current = mode
  if (painter) painter.current = (answered) => paint(answered, modeNow.current)

  // Tile pixels per pixel on screen: 1 but while a resized map waits for its new layout.
  const shownWidth = tiles && width > 0 ? width : (tiles?.width ?? 0)
  const shownHeight = tiles && height > 0 ? height : (tiles?.height ?? 0)
  const scaleX = tiles && shownWidth > 0 ? tiles.width / shownWidth : 1
  const scaleY = tiles && shownHeight > 0 ? tiles.height / shownHeight : 1
  /** The point of the map under the pointer, in the map's own pixels. */
  const pointAt = (event: MouseEvent) => {
    const bounds = event.currentTarget.getBoundingClientRect()
    return [(event.clientX - bounds.left) * scaleX, (event.clientY - bounds.top) * scaleY] as const
  }
  const tileUnder = (event: MouseEvent) => (tiles ? tileAt(tiles, ...pointAt(event)) : -1)
  const entryOf = (i: number) => (tiles && i >= 0 && !isMerged(tiles, i) && tileNamed(tiles, i) ? tileEntry(tiles, i) : undefined)
  /** The entry of tile `i` once its name is known: at once, or when the map's names come. */
  const whenNamed = (i: number, then: (entry: ExplorerEntry) => void) => {
    if (!tiles || i < 0 || isMerged(tiles, i)) return
    if (tileNamed(tiles, i)) return then(tileEntry(tiles, i))
    onNeedNames?.()
    void tiles.named.then((named) => then(tileEntry(named, i)))
  }

  const openFolderAround = (i: number) => {
    if (!tiles || i < 0) return
    const folder = folderTileOf(tiles, i)
    // A deleted folder is only in the snapshot: there is no folder of the tree to open.
    if (folder >= 0 && (tiles.flags[folder] & TILE_DELETED) === 0) whenNamed(folder, onOpenFolder)
  }

  // The tile of many small entries stands for no one entry.
  const onClick = (event: MouseEvent) => whenNamed(tileUnder(event), onSelect)
  const onContextMenu = (event: MouseEvent) => {
    // From the keyboard the menu is for the tile the keys moved to, wherever the pointer is.
    const fromKeys = keyboardMenu.current
    keyboardMenu.current = false
    const i = fromKeys ? (focused >= 0 ? focused : tiles ? tileOfPath(tiles, selectedPath) : -1) : tileUnder(event)
    if (!tiles || i < 0 || isMerged(tiles, i)) {
      onContextEntry?.(undefined)
      return
    }
    // Acted on from its menu, the tile is selected first, as a click would.
    whenNamed(i, (entry) => {
      onSelect(entry)
      onContextEntry?.(entry)
    })
  }
  const moveFocus = (i: number) => {
    if (!tiles || i < 0) return
    setFocused(i)
    whenNamed(i, onSelect)
  }
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
      keyboardMenu.current = true
      return
    }
    if (!tiles || tiles.count === 0) return
    const at = focused >= 0 ? focused : Math.max(0, tileOfPath(tiles, selectedPath))
    const moves: Record<string, () => number> = {
      ArrowRight: () => (focused < 0 ? at : siblingOf(tiles, at, 1)),
      ArrowDown: () => (focused < 0 ? at : siblingOf(tiles, at, 1)),
      ArrowLeft: () => (focused < 0 ? at : siblingOf(tiles, at, -1)),
      ArrowUp: () => (focused < 0 ? at : siblingOf(tiles, at, -1)),
      // Into the folder's tiles, and back out to the folder.
      PageDown: () => (isFolder(tiles, at) ? firstChildOf(tiles, at) : -1),
      PageUp: () => tiles.parents[at],
      Home: () => 0,
    }
    const move = moves[event.key]
    if (move) {
      event.preventDefault()
      moveFocus(move())
    } else if (event.key === 'Enter') {
      event.preventDefault()
      openFolderAround(at)
    } else if (event.key === 'Backspace') {
      event.preventDefault()
      onOpenParent()
    }
  }

  const hovered = useMemo(() => (pointer && tiles ? tileAt(tiles, pointer.x, pointer.y) : -1), [tiles, pointer])
  const selected = useMemo(() => (tiles ? tileOfPath(tiles, selectedPath) : -1), [tiles, selectedPath])
  // An entry selected inside the map may be a small tile, found by its name.
  const selectedInside = !!tiles && !!selectedPath && selectedPath.startsWith(tiles.rootPath) && selectedPath !== tiles.rootPath
  useEffect(() => {
    if (selectedInside && selected < 0) onNeedNames?.()
  }, [selectedInside, selected, onNeedNames])
  const focusedEntry = entryOf(focused)

  return (
    <div className="relative min-h-0 flex-1 overflow-hidden rounded-sm">
      <canvas
        ref={canvasRef}
        role="img"
        tabIndex={0}
        aria-label={`Treemap of ${tiles?.rootPath ?? ''}`}
        aria-keyshortcuts="ArrowLeft ArrowRight PageDown PageUp Enter Backspace ContextMenu Shift+F10"
        className="absolute top-0 left-0 cursor-pointer outline-none focus-visible:ring-2 focus-visible:ring-ring"
        style={{ width: shownWidth, height: shownHeight }}
        onMouseMove={(event) => {
          const [x, y] = pointAt(event)
          setPointer({ x, y })
          onNeedNames?.()
        }}
        onFocus={() => onNeedNames?.()}
        onMouseLeave={() => setPointer(null)}
        onClick={onClick}
        onDoubleClick={(event) => openFolderAround(tileUnder(event))}
        onContextMenu={onContextMenu}
        onKeyDown={onKeyDown}
      />
      {tiles?.count === 0 && (
        <div className="absolute inset-0 flex items-center justify-center text-sm text-muted-foreground">Empty folder.</div>
      )}
      <p className="sr-only" aria-live="polite">
        {focusedEntry ? `${focusedEntry.path}, ${formatSize(focusedEntry.size)}` : ''}
      </p>
      {tiles && selected >= 0 && <TileOutline tiles={tiles} tile={selected} scale={[scaleX, scaleY]} className="border-2 border-foreground" />}
      {tiles && focused >= 0 && focused !== selected && (
        <TileOutline tiles={tiles} tile={focused} scale={[scaleX, scaleY]} className="border-2 border-dashed border-foreground" />
      )}
      {tiles && hovered >= 0 && <TileOutline tiles={tiles} tile={hovered} scale={[scaleX, scaleY]} className="border border-share-bar" />}
      {tiles && hovered >= 0 && pointer && (
        <TileTooltip tiles={tiles} tile={hovered} x={pointer.x / scaleX} y={pointer.y / scaleY} width={shownWidth} height={shownHeight} compare={mode === 'change'} />
      )}
    </div>
  )
}

function TileOutline({ tiles, tile, scale, className }: { tiles: TreemapTiles; tile: number; scale: [number, number]; className: string }) {
  const { x, y, w, h } = tileRect(tiles, tile)
  const [sx, sy] = scale
  return <div className={`pointer-events-none absolute ${className}`} style={{ left: x / sx, top: y / sy, width: w / sx, height: h / sy }} />
}

interface TileTooltipProps {
  tiles: TreemapTiles
  tile: number
  /** The pointer and the map's size on screen. */
  x: number
  y: number
  width: number
  height: number
  compare: boolean
}

function TileTooltip({ tiles, tile, x, y, width, height, compare }: TileTooltipProps) {
  const entry = tileEntry(tiles, tile)
  const merged = tiles.merged.get(tile)
  const flags = tiles.flags[tile]
  const change = tileChange(tiles, tile)
  // A small tile of a map whose names are still on their way: the nearest folder named, and an
  // ellipsis.
  const named = tileNamed(tiles, tile)
  let known = tiles.parents[tile]
  while (known >= 0 && !tileNamed(tiles, known)) known = tiles.parents[known]
  const path = named ? entry.path : joinPath(tilePath(tiles, known), '…')
  // Kept inside the map: flipped to the left or above the pointer near the far edges.
  const left = x > width - 260 ? Math.max(0, x - 256) : x + 14
  const top = y > height - 70 ? Math.max(0, y - 64) : y + 14
  return (
    <div
      role="tooltip"
      className="pointer-events-none absolute z-10 max-w-[250px] rounded-md border bg-popover px-2 py-1 text-xs text-popover-foreground shadow-md"
      style={{ left, top }}
    >
      <div className="break-all font-mono">{merged === undefined ? path : `${merged} smaller entries in ${path}`}</div>
      <div className="font-mono tabular-nums">
        {named ? formatSize((flags & TILE_DELETED) !== 0 ? 0 : entry.size) : '…'}
        {compare && tiles.changes && <span className="ml-2">{change === 0 ? 'unchanged' : formatChange(change)}</span>}
        {(flags & TILE_NEW) !== 0 && <span className="ml-2">new</span>}
        {(flags & TILE_DELETED) !== 0 && <span className="ml-2">deleted</span>}
      </div>
    </div>
  )
}
