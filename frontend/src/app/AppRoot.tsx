// The root view: the theme around whichever page is showing. It sits above both pages so that
// neither page, nor the frame they share, imports the other.

import { useState } from 'react'
import { ExplorerPage } from '../explorer/ExplorerPage'
import { HomePage } from '../home/HomePage'
import { THEME_STORAGE_KEY, ThemeProvider } from '../theme/ThemeProvider'

export function AppRoot() {
  const [showHome, setShowHome] = useState(true)
  return (
    <ThemeProvider defaultTheme="dark" storageKey={THEME_STORAGE_KEY}>
      {showHome ? <HomePage setShowHome={setShowHome} /> : <ExplorerPage setShowHome={setShowHome} />}
    </ThemeProvider>
  )
}
