// The list of disks to scan.

import type { DiskInfo } from '../bridge/wire'
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../components/ui/select'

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
            {disk.desc}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  )
}
