import { useEffect, useState } from 'react'
import { listDisks } from '../bridge/commands'
import type { DiskInfo } from '../bridge/wire'
import { Card, CardContent, CardHeader, CardTitle } from '../components/ui/card'
import { Label } from '../components/ui/label'
import { Separator } from '../components/ui/separator'
import { ErrorStore } from '../stores/error-store'
import { ExplorerStore } from '../stores/explorer-store'
import { DiskSelect } from './DiskSelect'
import type { SetShowHome } from '../frame/page-switch'
import { CompareOption, SaveOption } from './ScanOption'
import { ScanControls } from './ScanControls'
import { HomeFormStore } from '../stores/home-form-store'
import { useBusy } from './use-busy'
import { startScan } from '../stores/start-scan'
import { SnapshotListStore } from '../stores/snapshot-list-store'
import { compareChoice } from './compare-choice'

const noDisks: DiskInfo[] = [{ name: 'Unknown', desc: 'No Disks Found' }]

export function DiskScanCard({ setShowHome }: { setShowHome: SetShowHome }) {
  const [disks, setDisks] = useState<DiskInfo[]>([])
  const diskName = HomeFormStore((state) => state.diskName)
  const setDiskName = HomeFormStore((state) => state.setDiskName)
  const [save, setSave] = useState(true)
  const { busy, runWhileIdle } = useBusy()
  const snapshotFlag = ExplorerStore((state) => state.snapshotFlag)
  const comparisonStem = ExplorerStore((state) => state.comparisonStem)
  const setSnapshotFlag = ExplorerStore((state) => state.setSnapshotFlag)
  const snapshots = SnapshotListStore((state) => state.previousSnapshots)
  const choice = compareChoice(snapshots, comparisonStem, diskName, true)
  // A snapshot of another root would be refused by the scan: the option is off for it.
  const compare = snapshotFlag && choice.allowed

  useEffect(() => {
    listDisks().then(setDisks, (error) => {
      ErrorStore.getState().appendError(error, 'Listing the disks')
      setDisks(noDisks)
    })
  }, [])

  const scan = () =>
    runWhileIdle(async () => {
      if (await startScan({ target: diskName, compare, save })) setShowHome(false)
    })

  return (
    <Card className="w-[28rem] max-w-[calc(100vw-3rem)] p-7">
      <CardHeader>
        <CardTitle>Start Snapshot</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-5">
        <Label>Disk</Label>
        <DiskSelect disks={disks} diskName={diskName} onDiskChange={setDiskName} />
        <Separator />
        <CompareOption checked={compare} disabled={!choice.allowed} note={choice.reason} onCheckedChange={setSnapshotFlag} />
        <Separator />
        <SaveOption checked={save} onCheckedChange={setSave} />
      </CardContent>
      <ScanControls busy={busy} onScan={() => void scan()} />
    </Card>
  )
}
