// The home page: saved snapshots on one side, the scan cards on the other.

import { useEffect, useState } from 'react'
import type { ListedSnapshot } from '../model/snapshot-list'
import { ArrowRight } from 'lucide-react'
import { Button } from '../components/ui/button'
import { Card } from '../components/ui/card'
import { ErrorStore } from '../stores/error-store'
import { ExplorerStore } from '../stores/explorer-store'
import { fetchSnapshotList, SnapshotListStore } from '../stores/snapshot-list-store'
import { AppLogo } from './AppLogo'
import type { SetShowHome } from '../frame/page-switch'
import { ScanTabs } from './ScanTabs'
import { listedStem } from '../model/snapshot-list'
import { SnapshotTable } from '../components/SnapshotTable'
import { TopBar } from '../frame/TopBar'
import { openSavedSnapshot } from '../stores/start-scan'
import { compareSnapshots } from '../stores/tree-history'
import { useBusy } from './use-busy'

/** `onOpenFleet`: shows the Fleet view; absent when no fleet store is connected. */
export function HomePage({ setShowHome, onOpenFleet }: { setShowHome: SetShowHome; onOpenFleet?: () => void }) {
  const previousSnapshots = SnapshotListStore((state) => state.previousSnapshots)
  // Starts empty on every visit, which also clears a comparison chosen on an earlier one.
  const [selection, setSelection] = useState<string | null>(null)
  const { busy: opening, runWhileIdle } = useBusy()
  const open = (snapshot: ListedSnapshot) =>
    runWhileIdle(async () => {
      if (await openSavedSnapshot(snapshot, previousSnapshots)) setShowHome(false)
    })
  const compareTwo = (first: ListedSnapshot, second: ListedSnapshot) =>
    runWhileIdle(async () => {
      if (await compareSnapshots(first, second)) setShowHome(false)
    })

  useEffect(() => {
    fetchSnapshotList().then(
      SnapshotListStore.getState().setPreviousSnapshots,
      (error) => ErrorStore.getState().appendError(error, 'Listing the saved snapshots'),
    )
  }, [])

  useEffect(() => {
    const stem = listedStem(selection, previousSnapshots)
    const explorer = ExplorerStore.getState()
    explorer.setComparisonStem(stem)
    if (stem === '') explorer.setSnapshotFlag(false)
  }, [selection, previousSnapshots])

  const scanned = ExplorerStore((state) => state.scanned)
  const scannedPath = ExplorerStore((state) => state.root.path)

  return (
    <div className="flex h-screen flex-col bg-page">
      <TopBar onFleetClick={onOpenFleet} />
      <main className="flex flex-1 overflow-auto">
        <div className="m-auto flex flex-wrap items-center justify-center gap-6 p-6">
          {scanned && (
            // The backend still holds the last scan: going back to it costs nothing.
            <div className="flex basis-full justify-center">
              <Button variant="outline" onClick={() => setShowHome(false)}>
                <ArrowRight />
                Back to the results of <span className="font-mono">{scannedPath}</span>
              </Button>
            </div>
          )}
          <Card className="min-w-[350px] p-3">
            <SnapshotTable
              snapshots={previousSnapshots}
              selection={selection}
              onSelectionChange={setSelection}
              onOpen={open}
              openDisabled={opening}
              onCompare={compareTwo}
            />
          </Card>
          <ScanTabs setShowHome={setShowHome} />
        </div>
      </main>
      <AppLogo />
    </div>
  )
}
