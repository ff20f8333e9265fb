// The explorer page: the top bar, the entry tree, and the views beside it.

import { useEffect } from 'react'
import { Card } from '../components/ui/card'
import { cn } from '../components/ui/class-names'
import { Label } from '../components/ui/label'
import { Switch } from '../components/ui/switch'
import type { SetShowHome } from '../frame/page-switch'
import { TopBar } from '../frame/TopBar'
import { snapshotDay } from '../model/change-format'
import { ChangedOnlyStore } from '../stores/changed-only-store'
import { ChangesStore } from '../stores/changes-store'
import { ExplorerStore } from '../stores/explorer-store'
import { resetHistoryCache } from '../stores/history-store'
import { SnapshotListStore } from '../stores/snapshot-list-store'
import { fetchUnreadableFolders } from '../stores/unreadable-store'
import { FileActionsStore } from '../stores/file-actions-store'
import { ActionNoticeBar } from './ActionNoticeBar'
import { DetailsPanel } from './DetailsPanel'
import { RemovalDialog } from './RemovalDialog'
import { EntryTable } from './EntryTable'
import { ExplorerViews } from './ExplorerViews'
import { HistoryChart } from './HistoryChart'
import { HistoryTimeline } from './HistoryTimeline'
import { SearchBox } from './SearchBox'
import { ShownTreeBar } from './ShownTreeBar'
import { SizeBasisSwitch } from './SizeBasisSwitch'
import { UnreadableFolders } from './UnreadableFolders'
import { useMediaQuery } from './use-media-query'

// Wide enough for three detail tiles a row where the window leaves the table its 600 px; in a
// narrower window the tiles wrap.
const detailsWidth = 'min-w-[min(420px,calc(100vw_-_622px))]'

// From this width the treemap and its neighbours get a column of their own beside the details.
const WIDE_WINDOW = '(min-width: 1600px)'

/** Asks where the space went when this visit compares with a snapshot; forgets it otherwise. */
function useChangesOfThisVisit() {
  useEffect(() => {
    const { compared, stem: comparisonStem } = ExplorerStore.getState().treeComparison
    const changes = ChangesStore.getState()
    if (!compared || comparisonStem === '') {
      changes.clear()
      return
    }
    const snapshot = SnapshotListStore.getState().previousSnapshots.find((info) => info.stem === comparisonStem)
    void changes.load(comparisonStem, snapshot ? snapshotDay(snapshot.date_time) : comparisonStem)
  }, [])
}

function ChangedOnlySwitch() {
  const changedOnly = ChangedOnlyStore((state) => state.changedOnly)
  const comparing = ExplorerStore((state) => state.treeComparison.compared)
  return (
    <div className="flex items-center gap-2 px-1 pb-1 text-xs">
      <Switch
        id="changed-only"
        checked={changedOnly && comparing}
        disabled={!comparing}
        onCheckedChange={ChangedOnlyStore.getState().setChangedOnly}
      />
      <Label htmlFor="changed-only" className={cn('text-xs', !comparing && 'opacity-50')}>
        Changed only
      </Label>
    </div>
  )
}

export function ExplorerPage({ setShowHome }: { setShowHome: SetShowHome }) {
  // Histories are fetched at most once per visit; the next visit asks again.
  useEffect(() => resetHistoryCache, [])
  useChangesOfThisVisit()
  useEffect(() => void fetchUnreadableFolders(), [])
  useEffect(() => void FileActionsStore.getState().loadAllowed(), [])
  const wide = useMediaQuery(WIDE_WINDOW)

  const details = (
    <>
      {/* The details take the height they need, so their path and buttons show without
          scrolling; the history takes the rest, but never less than its chart's axes need: in a
          short window the details scroll inside their card instead. */}
      <Card className="min-h-[200px] min-w-[150px] flex-[0_1_auto] gap-0 overflow-y-auto p-3 [@media(max-height:900px)]:p-2">
        <DetailsPanel />
      </Card>
      {/* Chart and timeline side by side down to a narrow column, the timeline scrolling its own
          list: a wrapped timeline would sit below the chart, out of sight. */}
      <Card className="flex min-h-[248px] flex-1 basis-0 flex-row flex-wrap content-start gap-2 overflow-auto p-2 [container-type:size]">
        <div className="min-w-[240px] flex-[2]">
          <HistoryChart />
        </div>
        <HistoryTimeline />
      </Card>
    </>
  )

  return (
    <div className="flex h-screen flex-col overflow-hidden bg-page">
      <TopBar onHomeClick={() => setShowHome(true)} />
      <RemovalDialog />
      <ActionNoticeBar />
      <main className="mx-1 mb-1 mt-0.5 flex min-h-0 flex-1 gap-1">
        <Card className="min-w-0 flex-[3] gap-0 overflow-hidden p-1">
          <ShownTreeBar />
          <UnreadableFolders />
          <div className="flex items-center gap-2">
            <ChangedOnlySwitch />
            <SizeBasisSwitch />
            <SearchBox />
          </div>
          <div className="min-h-0 flex-1">
            <EntryTable />
          </div>
        </Card>
        {wide ? (
          <>
            <Card className="min-w-0 flex-[3] gap-0 overflow-hidden p-2">
              <ExplorerViews />
            </Card>
            <div className={cn('flex flex-[2] flex-col gap-1', detailsWidth)}>{details}</div>
          </>
        ) : (
          // One width for every tab: the table beside must not jump when the tab changes.
          <div className={cn('flex flex-[2] flex-col gap-1', detailsWidth)}>
            <ExplorerViews details={details} />
          </div>
        )}
      </main>
    </div>
  )
}
