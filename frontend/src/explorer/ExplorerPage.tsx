import { useEffect } from 'react'
import { Card } from '../components/ui/card'
import type { SetWhichField } from '../shell/page-switch'
import { TopBar } from '../shell/TopBar'
import { ExplorerStore } from './explorer-store'
import { formatSize } from './format'
import { resetHistoryCache } from './history-store'

/** The scanned root until the entry table takes this page over. */
export function ExplorerPage({ setWhichField }: { setWhichField: SetWhichField }) {
  const root = ExplorerStore((state) => state.root)

  useEffect(() => resetHistoryCache, [])

  return (
    <div className="flex h-screen flex-col bg-stone-800">
      <TopBar onHomeClick={() => setWhichField(true)} />
      <main className="flex flex-1 p-1">
        <Card className="flex-1 gap-2 p-3 font-mono text-sm">
          <div>{root.name}</div>
          <div>{formatSize(root.size)}</div>
        </Card>
      </main>
    </div>
  )
}
