import type { DiskInfo } from '../bridge/wire'
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../components/ui/select'

export function DiskSelect({ disks, onDiskChange }: { disks: DiskInfo[]; onDiskChange: (name: string) => void }) {
  return (
    <Select onValueChange={onDiskChange}>
      <SelectTrigger className="w-[180px]" aria-label="Disk">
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
