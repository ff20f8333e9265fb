// The list of disks to scan.

import type { DiskInfo } from '../bridge/wire'
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../components/ui/select'
import { diskFillText } from '../model/growth-text'
import { usePathForecast } from '../stores/forecast-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'

/** A disk as listed, and when its history allows, when it will be full or that it is not growing. */
function DiskText({ disk }: { disk: DiskInfo }) {
  const snapshots = SnapshotListStore((state) => state.previousSnapshots)
  const forecast = usePathForecast(disk.name, snapshots)
  const fill = forecast ? diskFillText(forecast) : null
  return (
    <>
      {disk.desc}
      {fill && <span className="text-muted-foreground"> · {fill}</span>}
    </>
  )
}

/** The disks as listed; as wide as the card, so that a disk's free and total space read whole. */
export function DiskSelect({
  disks,
  diskName,
  onDiskChange,
}: {
  disks: DiskInfo[]
  diskName: string
  onDiskChange: (name: string) => void
}) {
  return (
    <Select value={diskName} onValueChange={onDiskChange}>
      <SelectTrigger className="w-full" aria-label="Disk">
        <SelectValue placeholder="Select a disk" />
      </SelectTrigger>
      <SelectContent>
        {disks.map((disk) => (
          <SelectItem key={disk.name} value={disk.name}>
            <DiskText disk={disk} />
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  )
}
