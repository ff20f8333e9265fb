import { useState } from 'react'
import { invokeCommand } from '../bridge/invoke'
import type { DirView } from '../bridge/wire'
import { Button } from '../components/ui/button'
import { Card, CardContent, CardFooter, CardHeader, CardTitle } from '../components/ui/card'
import { Label } from '../components/ui/label'
import { Separator } from '../components/ui/separator'
import { ErrorStore } from '../explorer/error-store'
import { ExplorerStore } from '../explorer/explorer-store'
import { FolderPathInput } from './FolderPathInput'
import type { SetWhichField } from './page-switch'
import { CompareOption, SaveOption } from './ScanOption'
import { ScanProgressBadge } from './ScanProgressBadge'
import { useBusy } from './use-busy'

/** Scans any folder; a folder scan is never compared and never saved. */
export function CustomPathCard({ setWhichField }: { setWhichField: SetWhichField }) {
  const [path, setPath] = useState('')
  const { busy, runWhileIdle } = useBusy()

  const scan = () =>
    runWhileIdle(async () => {
      const target = path
      try {
        const root = await invokeCommand<DirView>('disk_scan', {
          target,
          snapshotFile: ExplorerStore.getState().prevSnapshotFilePath,
          snapshotFlag: false,
        })
        ExplorerStore.getState().initDirData(root, target)
        setWhichField(false)
      } catch (error) {
        ErrorStore.getState().setCurrentBackendError(error)
        console.error('Folder scan failed', error)
      }
    })

  return (
    <Card className="w-[28rem] p-7">
      <CardHeader>
        <CardTitle>Start Snapshot</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-5">
        <Label>Custom Path</Label>
        <FolderPathInput path={path} onPathChange={setPath} />
        <Separator />
        <CompareOption checked={false} disabled />
        <Separator />
        <SaveOption checked={false} disabled />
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
