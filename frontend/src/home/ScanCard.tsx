// What both scan cards share: the target, the Compare and Save options, the scan controls.

import { useState, type ReactNode } from 'react'
import { Card, CardContent, CardHeader, CardTitle } from '../components/ui/card'
import { Label } from '../components/ui/label'
import { Separator } from '../components/ui/separator'
import type { SetShowHome } from '../frame/page-switch'
import { ExplorerStore } from '../stores/explorer-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'
import { startScan } from '../stores/start-scan'
import { compareChoice, type CompareChoice } from '../model/compare-choice'
import { RootProblemNote } from './RootProblemNote'
import { ScanControls } from './ScanControls'
import { CompareOption, OneFileSystemOption, SaveOption } from './ScanOption'
import { ScanScopeStore } from '../stores/scan-scope-store'
import { useBusy } from './use-busy'
import { useResolvedPath } from './use-resolved-path'

interface ScanCardProps {
  setShowHome: SetShowHome
  /** The label above the target's input. */
  label: string
  /** What the scan starts from: a disk name or a folder path ('' while nothing is chosen). */
  target: string
  /** Whole disks: snapshots that do not name their root may fit. */
  wholeDisk: boolean
  saveByDefault: boolean
  /** The target's input, given the action that starts the scan. */
  children: (scan: () => void) => ReactNode
}

/** The card that starts a scan: a target, whether to compare with a snapshot, whether to save. */
export function ScanCard({ setShowHome, label, target, wholeDisk, saveByDefault, children }: ScanCardProps) {
  const [save, setSave] = useState(saveByDefault)
  const { busy, runWhileIdle } = useBusy()
  const snapshotFlag = ExplorerStore((state) => state.snapshotFlag)
  const comparisonStem = ExplorerStore((state) => state.comparisonStem)
  const setSnapshotFlag = ExplorerStore((state) => state.setSnapshotFlag)
  const oneFileSystem = ScanScopeStore((state) => state.oneFileSystem)
  const setOneFileSystem = ScanScopeStore((state) => state.setOneFileSystem)
  const snapshots = SnapshotListStore((state) => state.previousSnapshots)
  const resolvedTarget = useResolvedPath(target, !wholeDisk)
  // Nothing chosen yet fits no snapshot; a snapshot of another root would be refused by the scan.
  const choice: CompareChoice =
    target === '' && !wholeDisk ? { allowed: false } : compareChoice(snapshots, comparisonStem, resolvedTarget, wholeDisk)
  const compare = snapshotFlag && choice.allowed

  const scan = () =>
    void runWhileIdle(async () => {
      if (await startScan({ target, compare, save, typed: !wholeDisk })) setShowHome(false)
    })

  return (
    <Card className="w-[28rem] max-w-[calc(100vw-3rem)] p-7">
      <CardHeader>
        <CardTitle>Start Snapshot</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-5">
        <Label>{label}</Label>
        {children(scan)}
        <RootProblemNote target={target} />
        <Separator />
        <CompareOption checked={compare} disabled={!choice.allowed} note={choice.reason} onCheckedChange={setSnapshotFlag} />
        <Separator />
        <SaveOption checked={save} onCheckedChange={setSave} />
        <Separator />
        <OneFileSystemOption checked={oneFileSystem} onCheckedChange={setOneFileSystem} />
      </CardContent>
      <ScanControls busy={busy} onScan={scan} />
    </Card>
  )
}
