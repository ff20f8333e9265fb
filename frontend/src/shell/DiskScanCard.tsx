import { useEffect, useState } from 'react'
import { invokeCommand } from '../bridge/invoke'
import type { DirView, DiskInfo } from '../bridge/wire'
import { Button } from '../components/ui/button'
import { Card, CardContent, CardFooter, CardHeader, CardTitle } from '../components/ui/card'
import { Label } from '../components/ui/label'
import { Separator } from '../components/ui/separator'
import { ErrorStore } from '../explorer/error-store'
import { ExplorerStore } from '../explorer/explorer-store'
import { DiskSelect } from './DiskSelect'
import type { SetWhichField } from './page-switch'
import { CompareOption, SaveOption } from './ScanOption'
import { ScanProgressBadge } from './ScanProgressBadge'
import { useBusy } from './use-busy'

const noDisks: DiskInfo[] = [{ name: 'Unknown', desc: 'No Disks Found' }]

export function DiskScanCard({ setWhichField }: { setWhichField: SetWhichField }) {
  const [disks, setDisks] = useState<DiskInfo[]>([])
  const [diskName, setDiskName] = useState('')
  const [save, setSave] = useState(true)
  const { busy, runWhileIdle } = useBusy()
  const snapshotFlag = ExplorerStore((state) => state.snapshotFlag)
  const prevSnapshotFilePath = ExplorerStore((state) => state.prevSnapshotFilePath)
  const setSnapshotFlag = ExplorerStore((state) => state.setSnapshotFlag)

  useEffect(() => {
    invokeCommand<DiskInfo[]>('retreive_disks', {}).then(setDisks, (error) => {
      ErrorStore.getState().setCurrentBackendError(error)
      setDisks(noDisks)
    })
  }, [])

  const scan = () =>
    runWhileIdle(async () => {
      const target = diskName
      try {
        const root = await invokeCommand<DirView>('disk_scan', {
          target,
          snapshotFile: prevSnapshotFilePath,
          snapshotFlag,
        })
        // Saved from the tree the scan just installed in the backend.
        if (save) await invokeCommand('write_current_tree', { selectedDisk: target })
        ExplorerStore.getState().initDirData(root, target)
        setWhichField(false)
      } catch (error) {
        ErrorStore.getState().setCurrentBackendError(error)
        console.error('Disk scan failed', error)
      }
    })

  return (
    <Card className="w-[28rem] p-7">
      <CardHeader>
        <CardTitle>Start Snapshot</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-5">
        <Label>Disk</Label>
        <DiskSelect disks={disks} onDiskChange={setDiskName} />
        <Separator />
        <CompareOption
          checked={snapshotFlag}
          disabled={prevSnapshotFilePath === ''}
          onCheckedChange={setSnapshotFlag}
        />
        <Separator />
        <SaveOption checked={save} onCheckedChange={setSave} />
      </CardContent>
      <CardFooter className="justify-center gap-3">
        <Button variant="outline" disabled={busy} onClick={scan}>
          Scan
        </Button>
        <ScanProgressBadge />
      </CardFooter>
    </Card>
  )
}
