// The root view: the theme around whichever page is showing. It sits above the pages so that
// neither page, nor the frame they share, imports another.

import { useEffect, useState } from 'react'
import { fleetStore } from '../bridge/commands'
import { ExplorerPage } from '../explorer/ExplorerPage'
import { FleetPage } from '../fleet/FleetPage'
import { HomePage } from '../home/HomePage'
import { THEME_STORAGE_KEY, ThemeProvider } from '../theme/ThemeProvider'

type Page = 'home' | 'explorer' | 'fleet'

export function AppRoot() {
  const [page, setPage] = useState<Page>('home')
  const [fleetConnected, setFleetConnected] = useState(false)
  const setShowHome = (showHome: boolean) => setPage(showHome ? 'home' : 'explorer')

  useEffect(() => {
    // A backend without the fleet commands has no store either: the entry just stays hidden.
    fleetStore().then(
      (store) => setFleetConnected(store.connected),
      () => setFleetConnected(false),
    )
  }, [])

  return (
    <ThemeProvider defaultTheme="dark" storageKey={THEME_STORAGE_KEY}>
      {page === 'fleet' ? (
        <FleetPage onHomeClick={() => setPage('home')} />
      ) : page === 'home' ? (
        <HomePage setShowHome={setShowHome} onOpenFleet={fleetConnected ? () => setPage('fleet') : undefined} />
      ) : (
        <ExplorerPage setShowHome={setShowHome} />
      )}
    </ThemeProvider>
  )
}
