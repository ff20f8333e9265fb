import { useState } from 'react'
import { Button } from '../components/ui/button'
import { Card, CardContent, CardFooter, CardHeader, CardTitle } from '../components/ui/card'
import { Label } from '../components/ui/label'
import { Separator } from '../components/ui/separator'
import { startScan } from '../stores/start-scan'
import { FolderPathInput } from './FolderPathInput'
import type { SetShowHome } from '../frame/page-switch'
import { CompareOption, SaveOption } from './ScanOption'
import { ScanProgressBadge } from './ScanProgressBadge'
import { useBusy } from './use-busy'

/** Scans any folder; a folder scan is never compared and never saved. */
export function CustomPathCard({ setShowHome }: { setShowHome: SetShowHome }) {
  const [path, setPath] = useState('')
  const { busy, runWhileIdle } = useBusy()

  const scan = () =>
    runWhileIdle(async () => {
      if (await startScan({ target: path, compare: false, save: false })) setShowHome(false)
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
