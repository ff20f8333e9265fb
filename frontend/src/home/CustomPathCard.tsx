import { useState } from 'react'
import { Card, CardContent, CardHeader, CardTitle } from '../components/ui/card'
import { Label } from '../components/ui/label'
import { Separator } from '../components/ui/separator'
import type { SetShowHome } from '../frame/page-switch'
import { HomeFormStore } from '../stores/home-form-store'
import { startScan } from '../stores/start-scan'
import { FolderPathInput } from './FolderPathInput'
import { ScanControls } from './ScanControls'
import { CompareOption, SaveOption } from './ScanOption'
import { useBusy } from './use-busy'
import { ExplorerStore } from '../stores/explorer-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'
import { compareChoice, type CompareChoice } from './compare-choice'

/** Scans any folder; saved when asked, and compared only with a snapshot of that same folder. */
export function CustomPathCard({ setShowHome }: { setShowHome: SetShowHome }) {
  const path = HomeFormStore((state) => state.folderPath)
  const setPath = HomeFormStore((state) => state.setFolderPath)
  const [save, setSave] = useState(false)
  const { busy, runWhileIdle } = useBusy()
  const snapshotFlag = ExplorerStore((state) => state.snapshotFlag)
  const comparisonStem = ExplorerStore((state) => state.comparisonStem)
  const setSnapshotFlag = ExplorerStore((state) => state.setSnapshotFlag)
  const snapshots = SnapshotListStore((state) => state.previousSnapshots)
  // Nothing typed yet fits no snapshot: a folder's snapshots are known by their root.
  const choice: CompareChoice = path === '' ? { allowed: false } : compareChoice(snapshots, comparisonStem, path, false)
  const compare = snapshotFlag && choice.allowed

  const scan = () =>
    runWhileIdle(async () => {
      if (await startScan({ target: path, compare, save })) setShowHome(false)
    })

  return (
    <Card className="w-[28rem] max-w-[calc(100vw-3rem)] p-7">
      <CardHeader>
        <CardTitle>Start Snapshot</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-5">
        <Label>Custom Path</Label>
        <FolderPathInput path={path} onPathChange={setPath} onEnter={() => void scan()} />
        <Separator />
        <CompareOption checked={compare} disabled={!choice.allowed} note={choice.reason} onCheckedChange={setSnapshotFlag} />
        <Separator />
        <SaveOption checked={save} onCheckedChange={setSave} />
      </CardContent>
      <ScanControls busy={busy} onScan={() => void scan()} />
    </Card>
  )
}
