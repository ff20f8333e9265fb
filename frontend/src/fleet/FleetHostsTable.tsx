// The hosts of the fleet store, one row each: newest snapshot, used and free space, pace.

import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from '../components/ui/table'
import { cn } from '../components/ui/class-names'
import { formatChange } from '../model/change-format'
import { formatSize } from '../model/format'
import { changeTextColour } from '../explorer/ChangesPanel'
import { fullInText, localMinute, type HostRow } from './fleet-model'

const numeric = 'text-right font-mono tabular-nums'

export function FleetHostsTable({ rows, selected, onSelect }: { rows: HostRow[]; selected: string | null; onSelect: (machineId: string) => void }) {
  return (
    <Table aria-label="Hosts">
      <TableHeader>
        <TableRow>
          <TableHead>Host</TableHead>
          <TableHead>Last snapshot</TableHead>
          <TableHead className="text-right">Used</TableHead>
          <TableHead className="text-right">Free</TableHead>
          <TableHead className="text-right">Growth a week</TableHead>
          <TableHead className="text-right">Full in</TableHead>
        </TableRow>
      </TableHeader>
      <TableBody>
        {rows.map((row) => {
          const id = row.host.machine_id
          return (
            <TableRow
              key={id}
              aria-selected={id === selected}
              className={cn('cursor-pointer hover:bg-row-hover', id === selected && 'bg-row-selected')}
              onClick={() => onSelect(id)}
            >
              <TableCell className="font-medium" title={id}>
                {row.host.host_name}
              </TableCell>
              <TableCell className="font-mono tabular-nums">{row.lastTime ? localMinute(row.lastTime) : '\u2014'}</TableCell>
              <TableCell className={numeric}>{formatSize(row.used)}</TableCell>
              <TableCell className={numeric}>{row.free === null ? '\u2014' : formatSize(row.free)}</TableCell>
              <TableCell className={cn(numeric, row.growthPerWeek !== null && changeTextColour(row.growthPerWeek))}>
                {row.growthPerWeek === null ? '\u2014' : formatChange(Math.round(row.growthPerWeek))}
              </TableCell>
              <TableCell className={cn(numeric, row.fullInDays !== null && row.fullInDays < 30 && 'text-change-grew')}>
                {fullInText(row.fullInDays)}
              </TableCell>
            </TableRow>
          )
        })}
      </TableBody>
    </Table>
  )
}
