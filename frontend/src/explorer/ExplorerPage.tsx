import { useEffect } from 'react'
import { Card } from '../components/ui/card'
import type { SetShowHome } from '../frame/page-switch'
import { TopBar } from '../frame/TopBar'
import { DetailsPanel } from './DetailsPanel'
import { EntryTable } from './EntryTable'
import { HistoryChart } from './HistoryChart'
import { resetHistoryCache } from '../stores/history-store'

export function ExplorerPage({ setShowHome }: { setShowHome: SetShowHome }) {
  // Histories are fetched at most once per visit; the next visit asks again.
  useEffect(() => resetHistoryCache, [])

  return (
    <div className="flex h-screen flex-col overflow-hidden bg-page">
      <TopBar onHomeClick={() => setShowHome(true)} />
      <main className="mx-1 mb-1 mt-0.5 flex min-h-0 flex-1 gap-1">
        <Card className="min-w-0 flex-[3] gap-0 overflow-hidden p-1">
          <EntryTable />
        </Card>
        <div className="flex min-w-[200px] flex-1 flex-col gap-1">
          <Card className="min-h-[200px] min-w-[150px] flex-1 basis-0 gap-0 overflow-y-auto p-3">
            <DetailsPanel />
          </Card>
          <Card className="flex-1 basis-0 gap-0 overflow-auto p-2">
            <HistoryChart />
          </Card>
        </div>
      </main>
    </div>
  )
}
