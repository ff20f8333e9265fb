// The folders of one stored snapshot of a root, expanded one level at a time; compared with
// another snapshot, each row is marked as the Changes panel marks it.

import { ChevronDown, ChevronRight, Folder, FolderMinus, FolderPlus, TrendingDown, TrendingUp } from 'lucide-react'
import { useEffect, useState } from 'react'
import { fleetTree } from '../bridge/commands'
import type { ChangeKind, FleetFolder } from '../bridge/wire'
import { cn } from '../components/ui/class-names'
import { changeTextColour, kindLabels } from '../explorer/ChangesPanel'
import { formatChange } from '../model/change-format'
import { formatCount, formatSize } from '../model/format'
import { ErrorStore } from '../stores/error-store'
import { canExpand, folderChange, treeRows } from './fleet-model'

const kindIcons: Record<ChangeKind, typeof Folder> = { new: FolderPlus, deleted: FolderMinus, grown: TrendingUp, shrunk: TrendingDown }

export interface FleetTreeSource {
  host: string
  root: string
  stem: string
  compareTo: string | null
}

function ChangeMark({ kind }: { kind: ChangeKind }) {
  const Icon = kindIcons[kind]
  return (
    <span className={cn('flex items-center gap-1 text-xs', kind === 'deleted' ? 'text-entry-deleted' : kind === 'new' ? 'text-dot-new' : 'text-muted-foreground')}>
      <Icon aria-hidden className="size-3.5 shrink-0" />
      {kindLabels[kind]}
    </span>
  )
}

export function FleetFolderTree({ source }: { source: FleetTreeSource }) {
  const [top, setTop] = useState<FleetFolder[] | null>(null)
  const [loaded, setLoaded] = useState<Map<string, FleetFolder[]>>(new Map())
  const [expanded, setExpanded] = useState<Set<string>>(new Set())
  const { host, root, stem, compareTo } = source
  const compared = compareTo !== null

  useEffect(() => {
    let current = true
    setTop(null)
    setLoaded(new Map())
    setExpanded(new Set())
    fleetTree({ host, root, stem, ...(compareTo ? { compareTo } : {}) }).then(
      (tree) => current && setTop(tree.children),
      (error) => ErrorStore.getState().appendError(error, 'Reading the fleet store'),
    )
    return () => {
      current = false
    }
  }, [host, root, stem, compareTo])

  const toggle = (folder: FleetFolder) => {
    const open = new Set(expanded)
    if (open.delete(folder.path)) return setExpanded(open)
    open.add(folder.path)
    setExpanded(open)
    if (loaded.has(folder.path)) return
    fleetTree({ host, root, stem, path: folder.path, ...(compareTo ? { compareTo } : {}) }).then(
      (tree) => setLoaded((before) => new Map(before).set(folder.path, tree.children)),
      (error) => ErrorStore.getState().appendError(error, 'Reading the fleet store'),
    )
  }

  if (top === null) return <p role="status" className="p-2 text-xs text-muted-foreground">Reading the folders…</p>
  if (top.length === 0) return <p className="p-2 text-xs text-muted-foreground">No subfolders.</p>
  return (
    <ul aria-label="Folders" className="min-h-0 flex-1 overflow-y-auto">
      {treeRows(top, loaded, expanded).map(({ folder, depth, expanded: open, loading }) => {
        const deleted = folder.kind === 'deleted'
        const expandable = canExpand(folder)
        return (
          <li key={folder.path}>
            <div
              role="treeitem"
              aria-level={depth + 1}
              aria-expanded={expandable ? open : undefined}
              data-kind={folder.kind ?? undefined}
              className={cn(
                'grid grid-cols-[1fr_6rem_6rem_10rem] items-center gap-x-2 border-b border-row-line px-1 py-1 text-xs hover:bg-row-hover',
                deleted ? 'bg-row-deleted' : folder.kind === 'new' && 'bg-row-new',
              )}
            >
              <span className="flex min-w-0 items-center gap-1 font-mono" style={{ paddingLeft: `${depth * 1.1}rem` }}>
                {expandable ? (
                  <button
                    type="button"
                    className="rounded hover:bg-row-selected"
                    aria-label={`${open ? 'Collapse' : 'Expand'} ${folder.name}`}
                    onClick={() => toggle(folder)}
                  >
                    {open ? <ChevronDown className="size-3.5" /> : <ChevronRight className="size-3.5" />}
                  </button>
                ) : (
                  <span className="size-3.5 shrink-0" />
                )}
                <Folder aria-hidden className="size-3.5 shrink-0 text-icon-folder" />
                <span className={cn('truncate', deleted ? 'text-entry-deleted' : 'text-entry-name')} title={folder.path}>
                  {folder.name}
                </span>
                {loading && <span className="text-muted-foreground">…</span>}
              </span>
              <span className="text-right font-mono tabular-nums text-size-text">{formatSize(folder.size ?? 0)}</span>
              <span className="text-right font-mono tabular-nums text-figure-muted" title="Subfolders, files">
                {formatCount(folder.folders)} / {formatCount(folder.files)}
              </span>
              {compared ? (
                <span className="flex items-center justify-end gap-2" title={folder.kind ? `${formatSize(folder.prev_size ?? 0)} before` : undefined}>
                  {folder.kind && <ChangeMark kind={folder.kind} />}
                  <span className={cn('whitespace-nowrap font-mono tabular-nums', changeTextColour(folderChange(folder)))}>
                    {folder.kind ? formatChange(folderChange(folder)) : ''}
                  </span>
                </span>
              ) : (
                <span />
              )}
            </div>
          </li>
        )
      })}
    </ul>
  )
}
