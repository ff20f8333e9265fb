// The line above the table: what is shown, what it is compared with, Save snapshot and Compare with.

import { useEffect, useState } from 'react'
import { GitCompareArrows, Save, X } from 'lucide-react'
import type { ListedSnapshot } from '../model/snapshot-list'
import { Button } from '../components/ui/button'
import { Popover, PopoverContent, PopoverTrigger } from '../components/ui/popover'
import { compareScanScope } from '../bridge/commands'
import { scopeDifferenceNote } from '../model/exclusions'
import { formatSize } from '../model/format'
import { localTimeOf, newestFirst, relativeAge, shortDateTime, stemDateTime } from '../model/snapshot-time'
import { ExplorerStore } from '../stores/explorer-store'
import { ShownTreeStore, type ShownTree } from '../stores/shown-tree-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'
import { compareShownTreeWith, prepareComparisonWith, refOf, saveShownTree, stopComparing } from '../stores/tree-history'
import { useBusy } from '../home/use-busy'

/** "Scan of ROOT, DATE TIME" or "Snapshot of ROOT, DATE TIME". */
export function shownTreeLine(shown: ShownTree, now: number = Date.now()): string {
  return `${shown.kind === 'scan' ? 'Scan' : 'Snapshot'} of ${shown.root}, ${shortDateTime(shown.at, now)}`
}

/** "Compared with the snapshot of DATE TIME (AGE)". */
export function comparedLine(stem: string, snapshots: readonly ListedSnapshot[], now: number = Date.now()): string {
  const listed = snapshots.find((info) => info.stem === stem)
  const dateTime = listed?.date_time ?? stemDateTime(stem)
  if (dateTime === null) return `Compared with the snapshot ${stem}`
  const at = localTimeOf(dateTime)
  return `Compared with the snapshot of ${shortDateTime(at, now)} (${relativeAge(at, now)})`
}

/** The snapshots "Compare with" offers: the others of the same root, newest first. */
export function compareCandidates(shown: ShownTree, snapshots: readonly ListedSnapshot[]): ListedSnapshot[] {
  return newestFirst(snapshots).filter((info) => info.root === shown.root && info.stem !== shown.stem)
}

function CompareMenu({ shown, busy, onChoose }: { shown: ShownTree; busy: boolean; onChoose: (info: ListedSnapshot) => void }) {
  const snapshots = SnapshotListStore((state) => state.previousSnapshots)
  const [open, setOpen] = useState(false)
  const candidates = compareCandidates(shown, snapshots)
  const now = Date.now()
  // Reading a large snapshot takes a second or two: it starts when the menu opens (the newest
  // choice, the likeliest) and follows the pointer and the keyboard, so a choice finds it read.
  const comparable = (info: ListedSnapshot) => !(shown.kind === 'scan' && localTimeOf(info.date_time) > shown.at)
  const readAhead = (info: ListedSnapshot | undefined) => {
    if (info && comparable(info)) prepareComparisonWith(refOf(info))
  }
  const openChange = (next: boolean) => {
    setOpen(next)
    if (next) readAhead(candidates.find(comparable))
  }
  return (
    <Popover open={open} onOpenChange={openChange}>
      <PopoverTrigger asChild>
        <Button variant="outline" size="sm" disabled={busy}>
          <GitCompareArrows aria-hidden />
          Compare with
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="w-96 p-1" aria-label="Snapshots to compare with">
        {candidates.length === 0 ? (
          <p className="p-3 text-sm text-muted-foreground">
            No other snapshot of <span className="font-mono">{shown.root}</span> yet. Save one now to compare with it later.
          </p>
        ) : (
          <ul className="max-h-80 overflow-y-auto" role="menu">
            {candidates.map((info) => {
              const at = localTimeOf(info.date_time)
              // A scan is compared with what came before it; a newer snapshot would run time backwards.
              const later = !comparable(info)
              return (
                <li key={info.stem} role="none">
                  <button
                    type="button"
                    role="menuitem"
                    disabled={later}
                    title={later ? 'Saved after this scan: scan again to compare with it' : `Compare with snapshot ${info.stem}`}
                    className="grid w-full grid-cols-[1fr_auto_auto] items-baseline gap-3 rounded-sm px-3 py-2 text-left text-sm hover:bg-accent focus-visible:bg-accent focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50"
                    onPointerEnter={() => readAhead(info)}
                    onFocus={() => readAhead(info)}
                    onClick={() => {
                      setOpen(false)
                      onChoose(info)
                    }}
                  >
                    <span className="tabular-nums">{shortDateTime(at, now)}</span>
                    <span className="text-xs text-muted-foreground">{relativeAge(at, now)}</span>
                    <span className="justify-self-end font-mono text-xs tabular-nums">{formatSize(info.size)}</span>
                  </button>
                </li>
              )
            })}
          </ul>
        )}
      </PopoverContent>
    </Popover>
  )
}

/**
 * The note for a comparison whose two scans left out different things, or null. Without it
 * everything only one of them left out would read as deleted or new with nothing to say why.
 */
function useScopeNote(compared: boolean, stem: string): string | null {
  const [note, setNote] = useState<{ stem: string; text: string | null } | null>(null)
  useEffect(() => {
    if (!compared || stem === '') return
    let current = true
    compareScanScope(stem).then(
      (answer) => current && setNote({ stem, text: answer.same ? null : scopeDifferenceNote(answer.current, answer.snapshot) }),
      // The comparison itself says what is wrong with the snapshot; the note is only a help.
      (error) => console.warn('Comparing what the scans left out failed', error),
    )
    return () => {
      current = false
    }
  }, [compared, stem])
  return compared && note?.stem === stem ? note.text : null
}

/** What the explorer shows, what it is compared with, and the history actions for it. */
export function ShownTreeBar() {
  const shown = ShownTreeStore((state) => state.shown)
  const saved = ShownTreeStore((state) => state.saved)
  const comparison = ExplorerStore((state) => state.treeComparison)
  const snapshots = SnapshotListStore((state) => state.previousSnapshots)
  const { busy, runWhileIdle } = useBusy()
  const scopeNote = useScopeNote(comparison.compared, comparison.stem)
  if (!shown) return null
  const isSaved = shown.stem !== null
  return (
    <div className="flex flex-wrap items-center gap-x-3 gap-y-1 px-1 pb-1 text-sm" aria-label="Shown tree">
      {/* The line keeps its words whole: the actions wrap below it in a narrow table. */}
      <div className="flex min-w-[18rem] flex-1 flex-col">
        <span data-testid="shown-tree-line" className="break-all font-medium" title={shown.root}>
          {shownTreeLine(shown)}
        </span>
        {comparison.compared && (
          <span data-testid="compared-line" className="text-xs text-muted-foreground">
            {comparedLine(comparison.stem, snapshots)}
          </span>
        )}
        {scopeNote && (
          <span role="note" data-testid="scope-note" className="text-xs text-counts-text">
            {scopeNote}
          </span>
        )}
      </div>
      {saved && (
        <span role="status" className="text-xs text-muted-foreground">
          Saved snapshot {saved.stem} ({shortDateTime(localTimeOf(saved.dateTime))})
        </span>
      )}
      <div className="ml-auto flex shrink-0 items-center gap-1">
        {comparison.compared && (
          <Button variant="ghost" size="sm" disabled={busy} onClick={() => void stopComparing()}>
            <X aria-hidden />
            Stop comparing
          </Button>
        )}
        <Button
          variant="outline"
          size="sm"
          disabled={busy || isSaved}
          title={shown.kind === 'snapshot' ? 'This is a saved snapshot' : isSaved ? 'This scan is saved' : 'Save this tree as a snapshot'}
          onClick={() => void runWhileIdle(saveShownTree)}
        >
          <Save aria-hidden />
          {isSaved && shown.kind === 'scan' ? 'Saved' : 'Save snapshot'}
        </Button>
        <CompareMenu shown={shown} busy={busy} onChoose={(info) => void runWhileIdle(() => compareShownTreeWith(refOf(info)))} />
      </div>
    </div>
  )
}
