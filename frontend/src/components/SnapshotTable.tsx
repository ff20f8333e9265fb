// The table of saved snapshots, shown by the home page and the settings panel alike.

import { FolderOpen } from 'lucide-react'
import type { SnapshotFileInfo } from '../bridge/wire'
import { Button } from './ui/button'
import { Checkbox } from './ui/checkbox'
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from './ui/table'
import { cn } from './ui/class-names'
import { formatDateTime, formatSize } from '../model/format'
import { snapshotStem } from '../model/snapshot-stem'

/**
 * Snapshots with single selection by check box. The selection is a snapshot stem, or null.
 * With `onOpen`, each snapshot saved with its names has a button that opens it for browsing.
 */
export function SnapshotTable({
  snapshots,
  selection,
  onSelectionChange,
  onOpen,
  openDisabled = false,
}: {
  snapshots: SnapshotFileInfo[]
  selection: string | null
  onSelectionChange: (selection: string | null) => void
  onOpen?: (snapshot: SnapshotFileInfo) => void
  openDisabled?: boolean
}) {
  const columns = onOpen ? 5 : 4
  return (
    <div className="w-full rounded-md border">
      <div className="h-[450px] overflow-auto">
        <Table className="bg-snapshot-table">
          <TableHeader className="bg-snapshot-table">
            <TableRow>
              <TableHead>Drive Name</TableHead>
              <TableHead>Date</TableHead>
              <TableHead>Size</TableHead>
              <TableHead>Root</TableHead>
              {onOpen && <TableHead className="sr-only">Open</TableHead>}
            </TableRow>
          </TableHeader>
          <TableBody>
            {snapshots.length === 0 ? (
              <TableRow>
                <TableCell colSpan={columns} className="h-24 text-center">
                  No snapshot files.
                </TableCell>
              </TableRow>
            ) : (
              snapshots.map((info) => {
                const stem = snapshotStem(info)
                const selected = stem === selection
                return (
                  <TableRow
                    key={stem}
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
                    <TableCell>{formatSize(info.size)}</TableCell>
                    <TableCell className="max-w-[16rem] truncate font-mono text-xs" title={info.root}>
                      {info.root ?? <span className="text-muted-foreground">unknown</span>}
                    </TableCell>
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
  )
}
