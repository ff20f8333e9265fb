// The selected entry's timeline beside the history chart; a click compares with that snapshot.

import { useEffect, useState } from 'react'
import { pathHistoryPoints } from '../bridge/commands'
import type { HistoryTimePoint } from '../bridge/wire'
import { formatChange } from '../model/change-format'
import { formatSize } from '../model/format'
import { localTimeOf, relativeAge, shortDateTime } from '../model/snapshot-time'
import { timelineOf } from '../model/timeline'
import { ErrorStore } from '../stores/error-store'
import { ExplorerStore } from '../stores/explorer-store'
import { SettingsStore } from '../stores/settings-store'
import { ShownTreeStore } from '../stores/shown-tree-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'
import { compareShownTreeWith } from '../stores/tree-history'

/** The selected entry's points, asked again when it or the snapshot list changes. */
function useHistoryPoints(path: string, enabled: boolean): HistoryTimePoint[] | null {
  const snapshots = SnapshotListStore((state) => state.previousSnapshots)
  const [answer, setAnswer] = useState<{ path: string; points: HistoryTimePoint[] } | null>(null)
  useEffect(() => {
    if (!enabled) return
    let current = true
    pathHistoryPoints(path).then(
      (points) => current && setAnswer({ path, points }),
      (error) => {
        ErrorStore.getState().appendError(error, `History of ${path}`)
        if (current) setAnswer({ path, points: [] })
      },
    )
    return () => {
      current = false
    }
  }, [path, enabled, snapshots])
  // Never the previous selection's points while the new ones are on their way.
  return answer && answer.path === path ? answer.points : null
}

/**
 * Every snapshot holding the selected entry, newest first, with the time of day, its size and the
 * change since the snapshot before; a click compares the tree on screen with that snapshot.
 */
export function HistoryTimeline() {
  const showHistory = SettingsStore((state) => state.ShowHistory)
  const path = ExplorerStore((state) => state.selectedEntry.path)
  const comparison = ExplorerStore((state) => state.treeComparison)
  const shown = ShownTreeStore((state) => state.shown)
  const points = useHistoryPoints(path, showHistory)
  if (!showHistory) return null
  const now = Date.now()
  return (
    <section aria-label="Timeline" className="flex max-h-[100cqh] min-h-0 min-w-[200px] flex-1 flex-col gap-1 text-xs">
      <h3 className="font-medium">Timeline</h3>
      {points === null ? (
        <p className="text-muted-foreground">Reading the snapshots...</p>
      ) : points.length === 0 ? (
        <p className="text-muted-foreground">No snapshot holds this entry.</p>
      ) : (
        <ol className="flex min-h-0 flex-col overflow-y-auto">
          {timelineOf(points).map(({ point, change }) => {
            const at = localTimeOf(point.date_time)
            const isShown = point.stem === shown?.stem
            const isBase = comparison.compared && comparison.stem === point.stem
            // Only a snapshot of the same root can be compared with the tree on screen.
            const comparable = shown !== null && point.root === shown.root && !isShown && !isBase
            const why = isShown ? 'shown' : isBase ? 'compared with' : point.root !== shown?.root ? `of ${point.root ?? 'another root'}` : ''
            return (
              <li key={point.stem}>
                <button
                  type="button"
                  disabled={!comparable}
                  title={comparable ? `Compare with the snapshot of ${shortDateTime(at, now)}` : why}
                  onClick={() => void compareShownTreeWith({ stem: point.stem, dateTime: point.date_time, root: point.root ?? undefined })}
                  className="grid w-full grid-cols-[auto_1fr_auto] items-baseline gap-x-2 rounded-sm px-1.5 py-0.5 text-left hover:bg-accent disabled:hover:bg-transparent"
                >
                  <span
                    aria-hidden
                    className={isShown || isBase ? 'size-2 self-center rounded-full bg-primary' : 'size-2 self-center rounded-full border border-muted-foreground'}
                  />
                  <span className="tabular-nums">{shortDateTime(at, now)}</span>
                  <span className="text-right font-mono tabular-nums">{formatSize(point.size)}</span>
                  {/* Age and change on a second line: a row fits a narrow column without wrapping words. */}
                  <span className="col-start-2 truncate text-muted-foreground">
                    {relativeAge(at, now)}
                    {why !== '' && <> · {why}</>}
                  </span>
                  <span className="text-right font-mono tabular-nums text-muted-foreground">{change === null ? '' : formatChange(change)}</span>
                </button>
              </li>
            )
          })}
        </ol>
      )}
    </section>
  )
}
