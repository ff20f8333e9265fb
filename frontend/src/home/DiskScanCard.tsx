// The Full Disk card: a scan of a listed disk.

import { useEffect, useState } from 'react'
import { listDisks } from '../bridge/commands'
import type { DiskInfo } from '../bridge/wire'
import type { SetShowHome } from '../frame/page-switch'
import { ErrorStore } from '../stores/error-store'
import { HomeFormStore } from '../stores/home-form-store'
import { DiskSelect } from './DiskSelect'
import { ScanCard } from './ScanCard'

const noDisks: DiskInfo[] = [{ name: 'Unknown', desc: 'No Disks Found' }]

/** Scans a whole disk, saved by default. */
export function DiskScanCard({ setShowHome }: { setShowHome: SetShowHome }) {
  const [disks, setDisks] = useState<DiskInfo[]>([])
  const diskName = HomeFormStore((state) => state.diskName)
  const setDiskName = HomeFormStore((state) => state.setDiskName)

  useEffect(() => {
    listDisks().then(setDisks, (error) => {
      ErrorStore.getState().appendError(error, 'Listing the disks')
      setDisks(noDisks)
    })
  }, [])

  return (
    <ScanCard setShowHome={setShowHome} label="Disk" target={diskName} wholeDisk saveByDefault>
      {() => <DiskSelect disks={disks} diskName={diskName} onDiskChange={setDiskName} />}
    </ScanCard>
  )
}
