// The Changes panel: where the space went since the compared snapshot, largest change first.

import { File, Folder, FolderMinus, FolderPlus, Minus, Plus, TrendingDown, TrendingUp } from 'lucide-react'
import { cn } from '../components/ui/class-names'
import { formatSize } from '../model/format'
import type { ChangeKind, SpaceChangeItem, WhereSpaceWent } from '../bridge/wire'
import { changeSummary, formatChange } from '../model/change-format'

export const kindLabels: Record<ChangeKind, string> = { grown: 'Grown', shrunk: 'Shrunk', new: 'New', deleted: 'Deleted' }

function KindIcon({ item }: { item: SpaceChangeItem }) {
  const className = 'size-3.5 shrink-0'
  switch (item.kind) {
    case 'new':
      return item.is_dir ? <FolderPlus aria-hidden className={className} /> : <Plus aria-hidden className={className} />
    case 'deleted':
      return item.is_dir ? <FolderMinus aria-hidden className={className} /> : <Minus aria-hidden className={className} />
    case 'grown':
      return <TrendingUp aria-hidden className={className} />
    default:
      return <TrendingDown aria-hidden className={className} />
  }
}

export function changeTextColour(change: number): string {
  if (change > 0) return 'text-change-grew'
  if (change < 0) return 'text-change-shrank'
  return 'text-figure-muted'
}

interface ChangesPanelProps {
  /** Absent while the answer is on its way. */
  changes?: WhereSpaceWent
  /** Day of the earlier snapshot, "YYYY-MM-DD". */
  sinceDay: string
  failed: boolean
  /** Why it failed, in the backend's words. */
  failure?: string
  selectedPath?: string
  onItemClick: (item: SpaceChangeItem) => void
}

/** Where the space went since the earlier snapshot: a summary line and the items, largest change first. */
export function ChangesPanel({ changes, sinceDay, failed, failure, selectedPath, onItemClick }: ChangesPanelProps) {
  return (
    <section aria-label="Changes" className="flex h-full min-h-0 flex-col gap-2">
      <h2 className="text-sm font-semibold">Changes</h2>
      {failed ? (
        <>
          <p className="text-xs text-muted-foreground">The changes could not be worked out; see the notifications.</p>
          {failure && <p className="text-xs text-counts-text">{failure}</p>}
        </>
      ) : !changes ? (
        <p role="status" className="text-xs text-muted-foreground">
          Working out where the space went…
        </p>
      ) : (
        <>
          <p className={cn('font-mono text-xs', changeTextColour(changes.size - changes.prev_size))}>
            {changeSummary(changes.size - changes.prev_size, sinceDay, changes.counts)}
          </p>
          {changes.total_items > changes.items.length && (
            <p className="text-[11px] text-muted-foreground">
              The {changes.items.length} largest of {changes.total_items} changes.
            </p>
          )}
          <ul className="min-h-0 flex-1 overflow-y-auto">
            {changes.items.map((item) => (
              <li key={`${item.path}\u0000${item.kind}`}>
                <button
                  type="button"
                  aria-current={item.path === selectedPath || undefined}
                  className={cn(
                    'grid w-full grid-cols-[5.5rem_1fr_auto] items-center gap-x-2 border-b border-row-line px-1 py-1 text-left text-xs hover:bg-row-hover',
                    item.path === selectedPath && 'bg-row-selected',
                  )}
                  onClick={() => onItemClick(item)}
                  // What is gone, or a folder item standing for several changes, is no one entry to act on.
                  data-action-path={item.kind === 'deleted' || item.merged > 0 ? undefined : item.path}
                  data-action-size={item.size}
                  data-action-dir={item.is_dir || undefined}
                >
                  <span className="flex items-center gap-1 text-muted-foreground">
                    <KindIcon item={item} />
                    {kindLabels[item.kind]}
                  </span>
                  <span className="flex min-w-0 items-center gap-1 font-mono" title={item.path}>
                    {item.is_dir ? (
                      <Folder aria-hidden className="size-3.5 shrink-0 text-icon-folder" />
                    ) : (
                      <File aria-hidden className="size-3.5 shrink-0 text-icon-file" />
                    )}
                    <span className={cn('truncate [direction:rtl]', item.kind === 'deleted' && 'text-entry-deleted')}>
                      {/* Cut at the left, so the name at the end stays readable. */}
                      <bdi>{item.path}</bdi>
                    </span>
                    {item.merged >= 2 && <span className="shrink-0 text-muted-foreground">({item.merged} entries)</span>}
                  </span>
                  <span className={cn('text-right font-mono font-semibold tabular-nums', changeTextColour(item.change))}>
                    {formatChange(item.change)}
                  </span>
                  <span className="col-start-2 font-mono text-[11px] tabular-nums text-muted-foreground">
                    {formatSize(item.size)} now, {formatSize(item.prev_size)} before
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  )
}
