import { useEffect, useState } from 'react'
import { invokeCommand } from '../bridge/invoke'
import type { SnapshotFileInfo } from '../bridge/wire'
import { Card } from '../components/ui/card'
import { ErrorStore } from '../explorer/error-store'
import { ExplorerStore } from '../explorer/explorer-store'
import { SnapshotListStore } from '../explorer/snapshot-list-store'
import { AppLogo } from './AppLogo'
import type { SetWhichField } from './page-switch'
import { ScanTabs } from './ScanTabs'
import { listedStem } from './snapshot-stem'
import { SnapshotTable } from './SnapshotTable'
import { TopBar } from './TopBar'

export function HomePage({ setWhichField }: { setWhichField: SetWhichField }) {
  const previousSnapshots = SnapshotListStore((state) => state.previousSnapshots)
  // Starts empty on every visit, which also clears a comparison chosen on an earlier one.
  const [selection, setSelection] = useState<string | null>(null)

  useEffect(() => {
    invokeCommand<SnapshotFileInfo[]>('get_local_snapshot_files').then(
      SnapshotListStore.getState().setPreviousSnapshots,
      ErrorStore.getState().setCurrentBackendError,
    )
  }, [])

  useEffect(() => {
    const stem = listedStem(selection, previousSnapshots)
    const explorer = ExplorerStore.getState()
    explorer.setSelectedHistorySnapshotFile(stem)
    if (stem === '') explorer.setSnapshotFlag(false)
  }, [selection, previousSnapshots])

  return (
    <div className="flex h-screen flex-col bg-stone-800">
      <TopBar />
      <main className="flex flex-1 overflow-auto">
        <div className="m-auto flex flex-wrap items-center justify-center gap-6 p-6">
          <Card className="min-w-[350px] p-3">
            <SnapshotTable snapshots={previousSnapshots} selection={selection} onSelectionChange={setSelection} />
          </Card>
          <ScanTabs setWhichField={setWhichField} />
        </div>
      </main>
      <AppLogo />
    </div>
  )
}
