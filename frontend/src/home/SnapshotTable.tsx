import type { SnapshotFileInfo } from '../bridge/wire'
import { Checkbox } from '../components/ui/checkbox'
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from '../components/ui/table'
import { cn } from '../components/ui/class-names'
import { formatDateTime, formatSize } from '../model/format'
import { snapshotStem } from '../model/snapshot-stem'

/** Snapshots with single selection by check box. The selection is a snapshot stem, or null. */
export function SnapshotTable({
  snapshots,
  selection,
  onSelectionChange,
}: {
  snapshots: SnapshotFileInfo[]
  selection: string | null
  onSelectionChange: (selection: string | null) => void
}) {
  return (
    <div className="w-full rounded-md border">
      <div className="h-[450px] overflow-auto">
        <Table className="bg-snapshot-table">
          <TableHeader className="bg-snapshot-table">
            <TableRow>
              <TableHead>Drive Name</TableHead>
              <TableHead>Date</TableHead>
              <TableHead>Size</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {snapshots.length === 0 ? (
              <TableRow>
                <TableCell colSpan={3} className="h-24 text-center">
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
