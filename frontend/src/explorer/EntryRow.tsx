// One row of the entry tree: name with its indent and icon, sizes, change and share bar.

import { File, Folder, FolderOpen, HardDrive } from 'lucide-react'
import type { CSSProperties, MouseEvent } from 'react'
import { cn } from '../components/ui/class-names'
import { sizeFigures } from '../model/entry-figures'
import { formatSize } from '../model/format'
import { visibleName } from '../model/visible-name'
import type { VisibleRow } from '../model/visible-rows'
import { itemsText, modifiedText, shareText } from '../model/table-cells'
import { ItemsBelowStore } from '../stores/items-below-store'
import { TableColumnsStore } from '../stores/table-columns-store'
import { optionalWidths } from './EntryTableHeader'
import type { MountInfo } from '../bridge/wire'

export const ROW_HEIGHT = 20
export const INDENT_PER_LEVEL = 20

/** The entry's share of its parent in percent, kept within the bar. */
export function shareOfParent(row: VisibleRow): number {
  const parentSize = row.parent?.size ?? 0
  if (!row.parent || parentSize === 0) return 100
  return Math.min(100, Math.max(0, (row.entry.size / parentSize) * 100))
}

/** What a mount point's row says instead of passing for an empty folder. */
export function mountText(mount: MountInfo): string {
  const device = mount.source ? `${mount.source}${mount.fs_type ? ` (${mount.fs_type})` : ''}` : `device ${mount.device}`
  if (mount.kind === 'repeat') return `mount point: ${device}, a folder already counted`
  if (mount.kind === 'bind') return `mount point: ${device}, bind mount`
  return `mount point: ${device}, ${mount.entered ? 'scanned' : 'not scanned'}`
}

function MountBadge({ mount }: { mount: MountInfo }) {
  const text = mountText(mount)
  return (
    <span className="flex shrink-0 items-center gap-1 rounded-sm bg-muted px-1 text-[10px] text-muted-foreground" title={text} data-testid="mount-badge">
      <HardDrive aria-hidden className="size-3" />
      {text}
    </span>
  )
}

function changeColour(change: number | undefined): string {
  if (change === undefined || change === 0) return 'text-figure-muted'
  return change < 0 ? 'text-change-shrank' : 'text-change-grew'
}

function StatusDot({ isNew, deleted }: { isNew: boolean; deleted: boolean }) {
  const label = isNew ? 'new' : deleted ? 'deleted' : undefined
  return (
    <span
      role={label && 'img'}
      aria-label={label}
      className={cn('size-2 shrink-0 rounded-full', isNew ? 'bg-dot-new' : deleted ? 'bg-dot-deleted' : 'invisible')}
    />
  )
}

const figureCell = 'w-24 shrink-0 truncate px-2 text-right font-mono text-xs tabular-nums'
const optionalCell = 'shrink-0 truncate px-2 text-right font-mono text-xs tabular-nums text-figure-muted'

/** The optional columns the user chose, in the header's order. */
function OptionalCells({ row }: { row: VisibleRow }) {
  const shown = TableColumnsStore((state) => state.shown)
  const items = ItemsBelowStore((state) => (row.entry.directory ? state.counts.get(row.entry.path) : undefined))
  return shown.map((column) => (
    <div key={column} role="gridcell" className={cn(optionalCell, optionalWidths[column])}>
      {column === 'share'
        ? shareText(row.entry.size, row.parent?.size)
        : column === 'items'
          ? row.entry.directory
            ? itemsText(items)
            : ''
          : modifiedText(row.entry.modified)}
    </div>
  ))
}

interface EntryRowProps {
  row: VisibleRow
  selected: boolean
  /** Picked with Ctrl or Shift click, beside the selected row. */
  marked?: boolean
  domId: string
  style: CSSProperties
  onClick: (event: MouseEvent) => void
  onHover: (row: VisibleRow) => void
}

export function EntryRow({ row, selected, marked = false, domId, style, onClick, onHover }: EntryRowProps) {
  const { entry, level, open } = row
  const diff = entry.diff
  const deleted = diff?.deleted_flag ?? false
  const isNew = diff?.new_flag ?? false
  const figures = sizeFigures(entry)
  const share = shareOfParent(row)
  const Icon = entry.children === undefined ? File : open ? FolderOpen : Folder

  return (
    <div
      id={domId}
      role="row"
      aria-level={level + 1}
      aria-expanded={entry.children === undefined ? undefined : open}
      aria-selected={selected}
      aria-label={entry.name}
      style={style}
      className={cn('flex cursor-pointer', (selected || marked) && 'bg-row-selected', 'hover:bg-row-hover')}
      onClick={onClick}
      onMouseEnter={() => onHover(row)}
    >
      <div className="shrink-0" style={{ width: level * INDENT_PER_LEVEL }} />
      <div
        className={cn(
          'flex min-w-0 flex-1 items-center border-b border-row-line',
          deleted ? 'bg-row-deleted' : isNew && 'bg-row-new',
        )}
      >
        <div role="gridcell" className="flex min-w-0 flex-1 items-center gap-2 pl-1">
          <Icon aria-hidden className={cn('size-4 shrink-0', entry.children === undefined ? 'text-icon-file' : 'text-icon-folder')} />
          <span className={cn('truncate font-mono text-xs', deleted ? 'text-entry-deleted' : 'text-entry-name')}>{visibleName(entry.name)}</span>
          {entry.mount && <MountBadge mount={entry.mount} />}
        </div>
        <div role="gridcell" className={cn(figureCell, 'text-size-text')}>
          {formatSize(figures.size)}
        </div>
        <div role="gridcell" className={cn(figureCell, 'text-figure-muted')}>
          {figures.previous === undefined ? '-' : formatSize(figures.previous)}
        </div>
        <div role="gridcell" className={cn(figureCell, changeColour(figures.change))}>
          {figures.change === undefined ? '-' : formatSize(figures.change)}
        </div>
        <OptionalCells row={row} />
        <div role="gridcell" className="flex w-[104px] shrink-0 items-center gap-2 px-2">
          <div className="h-2 flex-1 overflow-hidden rounded-full bg-muted">
            <div className="h-full bg-share-bar" style={{ width: `${share}%` }} />
          </div>
          <StatusDot isNew={isNew} deleted={deleted} />
        </div>
      </div>
    </div>
  )
}
