// The table of saved snapshots, shown by the home page and the settings panel alike: newest
// first, filtered by root, with From and To picks where two can be compared.

import { useState } from 'react'
import { FolderOpen, GitCompareArrows } from 'lucide-react'
import type { ListedSnapshot } from '../model/snapshot-list'
import { Button } from './ui/button'
import { Checkbox } from './ui/checkbox'
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from './ui/select'
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from './ui/table'
import { cn } from './ui/class-names'
import { formatDateTime, formatSize } from '../model/format'
import { forwardPair, localTimeOf, newestFirst, relativeAge, shortDateTime, snapshotRoots } from '../model/snapshot-time'

const ALL_ROOTS = '*'

/** The From and To picks of the table, by stem. */
interface PickedPair {
  from: string | null
  to: string | null
}

function ComparePair({
  snapshots,
  picked,
  disabled,
  onCompare,
}: {
  snapshots: ListedSnapshot[]
  picked: PickedPair
  disabled: boolean
  onCompare: (first: ListedSnapshot, second: ListedSnapshot) => void
}) {
  const from = snapshots.find((info) => info.stem === picked.from)
  const to = snapshots.find((info) => info.stem === picked.to)
  if (!from || !to)
    return <p className="text-xs text-muted-foreground">Pick a From and a To snapshot of one folder to compare them.</p>
  if (from.root !== to.root)
    return <p className="text-xs text-destructive">From and To must be snapshots of the same folder.</p>
  const { base, target } = forwardPair(from, to)
  return (
    <Button size="sm" variant="outline" disabled={disabled} onClick={() => onCompare(from, to)}>
      <GitCompareArrows aria-hidden />
      Compare {shortDateTime(localTimeOf(base.date_time))} with {shortDateTime(localTimeOf(target.date_time))}
    </Button>
  )
}

/**
 * Snapshots newest first, with single selection by check box, and a filter by root. The selection
 * is a snapshot stem, or null. With `onOpen`, each snapshot saved with its names has a button that
 * opens it for browsing; with `onCompare`, a From and a To pick compare two snapshots.
 */
export function SnapshotTable({
  snapshots,
  selection,
  onSelectionChange,
  onOpen,
  openDisabled = false,
  onCompare,
}: {
  snapshots: ListedSnapshot[]
  selection: string | null
  onSelectionChange: (selection: string | null) => void
  onOpen?: (snapshot: ListedSnapshot) => void
  openDisabled?: boolean
  onCompare?: (first: ListedSnapshot, second: ListedSnapshot) => void
}) {
  const [rootFilter, setRootFilter] = useState(ALL_ROOTS)
  const [picked, setPicked] = useState<PickedPair>({ from: null, to: null })
  const roots = snapshotRoots(snapshots)
  // A root that is no longer listed shows everything again.
  const filter = roots.includes(rootFilter) ? rootFilter : ALL_ROOTS
  const shown = newestFirst(snapshots).filter((info) => filter === ALL_ROOTS || info.root === filter)
  const columns = 5 + (onCompare ? 1 : 0) + (onOpen ? 1 : 0)
  const now = Date.now()
  const pick = (side: keyof PickedPair, stem: string) =>
    setPicked((current) => {
      const next = { ...current, [side]: current[side] === stem ? null : stem }
      // One snapshot cannot be both ends.
      const other = side === 'from' ? 'to' : 'from'
      if (next[other] === stem && next[side] === stem) next[other] = null
      return next
    })
  return (
    <div className="flex w-full flex-col gap-2">
      <div className="flex flex-wrap items-center gap-2">
        {roots.length > 1 && (
          <Select value={filter} onValueChange={setRootFilter}>
            <SelectTrigger aria-label="Show snapshots of" className="h-8 max-w-[22rem] text-xs">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={ALL_ROOTS}>All folders</SelectItem>
              {roots.map((root) => (
                <SelectItem key={root} value={root} className="font-mono text-xs">
                  {root}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        )}
        {onCompare && <ComparePair snapshots={snapshots} picked={picked} disabled={openDisabled} onCompare={onCompare} />}
      </div>
      <div className="w-full rounded-md border">
        <div className="h-[450px] overflow-auto">
          <Table className="bg-snapshot-table">
            <TableHeader className="bg-snapshot-table">
              <TableRow>
                <TableHead>Drive Name</TableHead>
                <TableHead>Date</TableHead>
                <TableHead>Age</TableHead>
                <TableHead>Size</TableHead>
                <TableHead>Root</TableHead>
                {onCompare && <TableHead>From / To</TableHead>}
                {onOpen && <TableHead className="sr-only">Open</TableHead>}
              </TableRow>
            </TableHeader>
            <TableBody>
              {shown.length === 0 ? (
                <TableRow>
                  <TableCell colSpan={columns} className="h-24 text-center">
                    No snapshot files.
                  </TableCell>
                </TableRow>
              ) : (
                shown.map((info) => {
                  const stem = info.stem
                  const selected = stem === selection
                  return (
                    <TableRow
                      key={stem}
                      data-stem={stem}
                      data-state={selected ? 'selected' : undefined}
                      className={cn(selected && 'bg-snapshot-selected hover:bg-snapshot-selected')}
                    >
                      <TableCell>
                        <div className="flex items-center gap-2">
                          <Checkbox
                            checked={selected}
                            onCheckedChange={(checked) => onSelectionChange(checked === true ? stem : null)}
                            aria-label={`Select snapshot ${stem}`}
                          />
                          {info.drive_letter}
                        </div>
                      </TableCell>
                      <TableCell>{formatDateTime(info.date_time)}</TableCell>
                      <TableCell className="text-muted-foreground">{relativeAge(localTimeOf(info.date_time), now)}</TableCell>
                      <TableCell>{formatSize(info.size)}</TableCell>
                      <TableCell className="max-w-[16rem] truncate font-mono text-xs" title={info.root}>
                        {info.root ?? <span className="text-muted-foreground">unknown</span>}
                      </TableCell>
                      {onCompare && (
                        <TableCell>
                          <div className="flex gap-1">
                            {(['from', 'to'] as const).map((side) => (
                              <Button
                                key={side}
                                size="sm"
                                variant={picked[side] === stem ? 'default' : 'outline'}
                                className="h-7 px-2 text-xs"
                                aria-pressed={picked[side] === stem}
                                aria-label={`${side === 'from' ? 'From' : 'To'} snapshot ${stem}`}
                                // Only snapshots saved with their names can be opened and compared as trees.
                                disabled={info.root === undefined}
                                onClick={() => pick(side, stem)}
                              >
                                {side === 'from' ? 'From' : 'To'}
                              </Button>
                            ))}
                          </div>
                        </TableCell>
                      )}
                      {onOpen && (
                        <TableCell>
                          <Button
                            variant="outline"
                            size="sm"
                            disabled={openDisabled || info.root === undefined}
                            aria-label={`Open snapshot ${stem}`}
                            // Files saved without names cannot be rebuilt into a tree.
                            title={info.root === undefined ? 'Saved without names: it can be compared with, not opened' : 'Browse this snapshot'}
                            onClick={() => onOpen(info)}
                          >
                            <FolderOpen aria-hidden />
                            Open
                          </Button>
                        </TableCell>
                      )}
                    </TableRow>
                  )
                })
              )}
            </TableBody>
          </Table>
        </div>
      </div>
    </div>
  )
}
