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
